// The launcher's window: an icon and a one-line text beside it. Creating it
// starts the file; after a start it closes itself, after a failure it stays
// and tells why, and a click on the icon or the text opens the link.
#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <string>

#include "launcher/launch_settings.h"
#include "platform/desktop/file_starter.h"

namespace qm::launchet {

class Tfrm_Main : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCloseAfterMs = 7000;

  Tfrm_Main(const LaunchSettings& settings, platform::FileStarter& starter, QWidget* parent = nullptr);

  const std::string& link() const { return link_; }
  bool hidden() const { return hidden_; }

  QLabel* const im_icon;
  QLabel* const lb_header;
  QTimer* const Timer1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate(const LaunchSettings& settings);
  void applyColors(const LaunchSettings& settings);
  void loadIcon(const std::string& path);
  void startFile(const LaunchSettings& settings);
  void arrange(const std::string& justify);
  void openLink();

  platform::FileStarter& starter_;
  std::string link_;
  bool hidden_ = false;
};

// Shows the window and runs until it closes; a hidden one is never shown and
// ends at once. The exit status.
int runLaunchet(Tfrm_Main& form);

}  // namespace qm::launchet
