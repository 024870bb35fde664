// The UNO connection to one running office: a bridge over a named pipe,
// and the office's component context and desktop on the other side.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

namespace qm::platform::libreoffice {

class OfficeConnection {
 public:
  // Connects to the office listening on the pipe, trying again every 50 ms
  // while `alive` says the office still runs, until `deadline`. Nothing,
  // with `error` saying why, when no connection came.
  static std::unique_ptr<OfficeConnection> connect(const std::string& pipeName, const std::function<bool()>& alive,
                                                   std::chrono::steady_clock::time_point deadline,
                                                   std::string& error);
  ~OfficeConnection();
  OfficeConnection(const OfficeConnection&) = delete;
  OfficeConnection& operator=(const OfficeConnection&) = delete;

  const css::uno::Reference<css::uno::XComponentContext>& context() const { return context_; }
  const css::uno::Reference<css::frame::XDesktop2>& desktop() const { return desktop_; }
  // True once the bridge has gone: the office ended or the pipe broke.
  bool disposed() const { return *disposed_; }

 private:
  OfficeConnection() = default;

  css::uno::Reference<css::bridge::XBridge> bridge_;
  css::uno::Reference<css::uno::XComponentContext> context_;
  css::uno::Reference<css::frame::XDesktop2> desktop_;
  std::shared_ptr<std::atomic<bool>> disposed_ = std::make_shared<std::atomic<bool>>(false);
};

// The text of a UNO exception, for a call's answer.
std::string messageOf(const css::uno::Exception& exception);

}  // namespace qm::platform::libreoffice
