/*
 * Opens pages in the MDI area by form name. An already loaded page is raised, and otherwise one is
 * built through the form table's factory and loaded once. A second word names the frame to show.
 * Loaded pages are held by QPointer, so closed ones drop out of every lookup.
 */
#include "app/pages/framework/page_forms.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <optional>

namespace qm::pages {
namespace {

// Pages have neither a control box nor a minimise button, and their caption
// is empty: maximised, they show no title bar of their own.
constexpr Qt::WindowFlags kPageWindowFlags = Qt::SubWindow | Qt::FramelessWindowHint;

void bringToFront(Page& page, const std::optional<QString>& frame) {
  if (frame) page.ShowFrame(*frame);
  if (QWidget* window = page.parentWidget()) window->raise();
  page.setFocus();
}

}  // namespace

PageForms::PageForms(QMdiArea& area, FormTable forms) : area_(area), forms_(std::move(forms)) {}

void PageForms::ShowForm(const std::string& text) {
  // "frm_x general" gives form "frm_x" and frame "general"; any further words are ignored.
  const QStringList words = QString::fromStdString(text).split(u' ');
  const QString form = words.value(0);
  std::optional<QString> frame;
  if (words.size() > 1) frame = words[1];

  for (const QPointer<Page>& page : loaded_) {
    // Object names are lower-cased but the form is not, so only a lower-case form name finds a
    // loaded page.
    if (page && page->objectName().toLower() == form) {
      bringToFront(*page, frame);
      return;
    }
  }
  // A name missing from the table opens nothing.
  if (Page* page = create(form.toStdString())) bringToFront(*page, frame);
}

std::vector<Page*> PageForms::loadedPages(const std::string& name) const {
  std::vector<Page*> pages;
  for (const QPointer<Page>& page : loaded_) {
    if (page && page->objectName().toLower().toStdString() == name) pages.push_back(page);
  }
  return pages;
}

Page* PageForms::create(const std::string& name) {
  const auto factory = forms_.find(name);
  if (factory == forms_.end()) return nullptr;
  Page* page = factory->second().release();
  // A factory may return no page; then nothing is added.
  if (!page) return nullptr;
  QMdiSubWindow* window = area_.addSubWindow(page, kPageWindowFlags);
  loaded_.emplace_back(page);
  // The page is loaded (translated, Form_Load run) before it is maximised and shown.
  page->load();
  window->showMaximized();
  return page;
}

}  // namespace qm::pages
