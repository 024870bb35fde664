// The five reader libraries' function tables together, as the program binds
// them once to the libraries of its folder and hands them to the engine and
// to the pages' file previews.
#pragma once

#include <string>

#include "app/bindings/lumo/lumo_functions.h"
#include "app/bindings/qn/qn_functions.h"
#include "app/bindings/sorrel/sorrel_functions.h"
#include "app/bindings/teal/teal_functions.h"
#include "app/bindings/vel/vel_functions.h"

namespace qm::bindings {

struct ReaderFunctions {
  QNFunctions qn;
  VelFunctions vel;
  SorrelFunctions sorrel;  // its DllSorreltoDateTime also gives the Teal time texts
  LumoFunctions lumo;
  TealFunctions teal;
};

// Every table bound to its library in `programFolder`; each library is
// loaded at the first call of one of its functions.
ReaderFunctions programFolderReaderFunctions(const std::string& programFolder);

}  // namespace qm::bindings
