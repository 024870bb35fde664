/*
 * Opens a UNO connection to one office over a named pipe. It boots this process's own UNO context
 * once, retries the pipe until the office listens, dies or the deadline passes, and builds a urp
 * bridge on it. The office's component context and desktop are then fetched through that bridge. A
 * listener on the bridge sets a flag shared with the connection when the bridge is disposed. The
 * destructor drops the remote references and then disposes the bridge.
 */
#include "platform/spreadsheet/libreoffice/office_connection.h"

#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XEventListener.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/implbase1.hxx>
#include <rtl/bootstrap.hxx>

#include <mutex>
#include <thread>

namespace qm::platform::libreoffice {
namespace {

using rtl::OUString;
using rtl::OUStringToOString;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

std::string utf8(const OUString& text) { return OUStringToOString(text, RTL_TEXTENCODING_UTF8).getStr(); }
OUString ustring(const std::string& text) { return OUString::fromUtf8(text.c_str()); }

// This process's own UNO context: the office's type libraries and the
// connector and bridge services, nothing of a user profile. Made once.
Reference<css::uno::XComponentContext> localContext() {
  // call_once makes concurrent first callers wait until the context exists. The reference lives on
  // the heap and is never destroyed.
  static std::once_flag once;
  static Reference<css::uno::XComponentContext>* context = nullptr;
  std::call_once(once, [] {
    // Set before bootstrapping, so that the bootstrap reads the office's fundamentalrc from its
    // program folder.
    rtl::Bootstrap::set("URE_BOOTSTRAP", "vnd.sun.star.pathname:" QM_OFFICE_PROGRAM_DIR "/fundamentalrc");
    context = new Reference<css::uno::XComponentContext>(
        cppu::defaultBootstrap_InitialComponentContext("file://" QM_OFFICE_PROGRAM_DIR "/unorc"));
  });
  return *context;
}

// Marks the connection gone when the bridge is disposed.
class BridgeWatch : public cppu::WeakImplHelper1<css::lang::XEventListener> {
 public:
  // The flag is shared, so it outlives whichever of the bridge's listener and the connection goes
  // first.
  explicit BridgeWatch(std::shared_ptr<std::atomic<bool>> disposed) : disposed_(std::move(disposed)) {}
  void SAL_CALL disposing(const css::lang::EventObject&) override { *disposed_ = true; }

 private:
  std::shared_ptr<std::atomic<bool>> disposed_;
};

}  // namespace

std::string messageOf(const css::uno::Exception& exception) {
  const std::string text = utf8(exception.Message);
  return text.empty() ? "the office gave no reason" : text;
}

std::unique_ptr<OfficeConnection> OfficeConnection::connect(const std::string& pipeName,
                                                            const std::function<bool()>& alive,
                                                            std::chrono::steady_clock::time_point deadline,
                                                            std::string& error) {
  try {
    const auto local = localContext();
    const auto connector = css::connection::Connector::create(local);
    Reference<css::connection::XConnection> pipe;
    // Only NoConnectException, meaning nothing listens yet, is retried. Any other UNO exception
    // goes to the outer catch.
    while (!pipe.is()) {
      try {
        pipe = connector->connect(ustring("pipe,name=" + pipeName));
      } catch (const css::connection::NoConnectException&) {
        // Whether the office still runs is checked before the deadline, so an office that died is
        // reported as ended rather than as late.
        if (!alive()) {
          error = "the office ended before it took a connection";
          return nullptr;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
          error = "the office took no connection in time";
          return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    // Built with new because the constructor is private.
    std::unique_ptr<OfficeConnection> connection(new OfficeConnection);
    connection->bridge_ = css::bridge::BridgeFactory::create(local)->createBridge(OUString(), "urp", pipe, nullptr);
    Reference<css::lang::XComponent>(connection->bridge_, UNO_QUERY_THROW)
        ->addEventListener(new BridgeWatch(connection->disposed_));
    // UNO_QUERY_THROW throws when the office exports no such object. The outer catch then turns
    // this into an error.
    connection->context_.set(connection->bridge_->getInstance("StarOffice.ComponentContext"), UNO_QUERY_THROW);
    connection->desktop_ = css::frame::Desktop::create(connection->context_);
    return connection;
  } catch (const css::uno::Exception& exception) {
    error = "no connection to the office: " + messageOf(exception);
    return nullptr;
  }
}

// The desktop and context are released before the bridge is disposed, while the bridge can still
// carry their release.
OfficeConnection::~OfficeConnection() {
  desktop_.clear();
  context_.clear();
  try {
    // UNO_QUERY yields an empty reference instead of throwing when bridge_ is empty.
    const Reference<css::lang::XComponent> bridge(bridge_, UNO_QUERY);
    if (bridge.is()) bridge->dispose();
  } catch (const css::uno::Exception&) {
    // a bridge that is gone already
  }
}

}  // namespace qm::platform::libreoffice
