/*
 * Keeps images in order, each with a key and scaled to the list's one size when added. Indices
 * start at 1, and add returns the new image's index (the new count). image returns nullopt for an
 * index out of range, while key throws GridError with kSubscriptOutOfRange. indexOf returns the
 * first image with the key and never matches an empty key.
 */
#include "indexer/grid/grid_image_list.h"

#include "indexer/grid/grid_error.h"

namespace qm::indexer {

GridImageList::GridImageList(QSize imageSize, QObject* parent) : QObject(parent), imageSize_(imageSize) {}

int GridImageList::add(const QPixmap& image, const QString& key) {
  images_.append({image.scaled(imageSize_), key});
  return count();
}

std::optional<QPixmap> GridImageList::image(int index) const {
  if (index < 1 || index > count()) return std::nullopt;
  return images_[index - 1].image;
}

std::optional<int> GridImageList::indexOf(const QString& key) const {
  for (int i = 0; i < count(); ++i) {
    if (!key.isEmpty() && images_[i].key == key) return i + 1;
  }
  return std::nullopt;
}

QString GridImageList::key(int index) const {
  if (index < 1 || index > count()) throw GridError(GridError::kSubscriptOutOfRange);
  return images_[index - 1].key;
}

}  // namespace qm::indexer
