// The images a grid draws in front of its items' first cells: pixmaps of
// one size, numbered from 1, each with an optional key.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QVector>
#include <optional>

namespace qm::indexer {

class GridImageList : public QObject {
  Q_OBJECT

 public:
  explicit GridImageList(QSize imageSize, QObject* parent = nullptr);

  QSize imageSize() const { return imageSize_; }
  // Adds the image and returns its number (1 for the first).
  int add(const QPixmap& image, const QString& key = {});
  int count() const { return static_cast<int>(images_.size()); }
  // The image numbered `index`, nothing outside 1 to count.
  std::optional<QPixmap> image(int index) const;
  // The number of the image kept under `key`, nothing when none is.
  std::optional<int> indexOf(const QString& key) const;
  // The key of image `index`; error 9 outside 1 to count.
  QString key(int index) const;

 private:
  struct Entry {
    QPixmap image;
    QString key;
  };
  QSize imageSize_;
  QVector<Entry> images_;
};

}  // namespace qm::indexer
