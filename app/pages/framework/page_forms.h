// The pages of the main window: opened by a text "<form> <frame>", created
// on first use from a table of form factories and kept while the window
// lives; other windows reach the loaded ones by name.
#pragma once

#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/pages/framework/page.h"

class QMdiArea;

namespace qm::pages {

using FormFactory = std::function<std::unique_ptr<Page>()>;
// Form name (lower case) -> its factory.
using FormTable = std::map<std::string, FormFactory>;

class PageForms {
 public:
  // The pages become sub windows of `area`, which must outlive them.
  PageForms(QMdiArea& area, FormTable forms);

  // Brings the form's page to the front, created and loaded on first use,
  // and shows the named frame; without a frame word the frames stay as they
  // are. The form name is taken as written: a name that is not a form's
  // opens nothing.
  void ShowForm(const std::string& text);

  // The loaded pages whose lower-cased name is `name`, oldest first.
  std::vector<Page*> loadedPages(const std::string& name) const;

 private:
  Page* create(const std::string& name);

  QMdiArea& area_;
  const FormTable forms_;
  std::vector<QPointer<Page>> loaded_;  // creation order; a closed page leaves a null
};

}  // namespace qm::pages
