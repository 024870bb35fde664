/*
 * Maps a format version to its constant layout. Versions other than 16, 17 and 18 map to null.
 */
#include "readers/dataimage/data_image_layout.h"

namespace qm::readers::dataimage {

const DataImageLayout* layoutOf(std::uint16_t version) {
  switch (version) {
    case 16: return &kLayoutV16;
    case 17: return &kLayoutV17;
    case 18: return &kLayoutV18;
    default: return nullptr;
  }
}

}  // namespace qm::readers::dataimage
