#include "shell/HelpViewer.h"

#include "shell/Languages.h"
#include "shell/TextIds.h"
#include "shell/WindowHelpers.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

// The pages are built into the static library; the resource needs a call to register.
static void RegisterHelpPages() { Q_INIT_RESOURCE(help); }

namespace kvx::gui {

QPointer<HelpViewer> HelpViewer::instance_;

HelpViewer::HelpViewer(QWidget* owner) : QDialog(owner, Qt::Window), browser_(new QTextBrowser(this)) {
  setObjectName("HelpViewer");
  setAttribute(Qt::WA_DeleteOnClose);
  browser_->setOpenExternalLinks(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  resize(640, 560);
}

QString HelpViewer::HelpSource() {
  static const bool registered = (RegisterHelpPages(), true);
  (void)registered;
  // "KAVORNUS.HLP" -> kavornus.html, beside the program, in the data directory, then built in.
  auto pageFor = [](const QString& helpName) {
    return QFileInfo(helpName).completeBaseName().toLower() + ".html";
  };
  QStringList names{pageFor(TextId(kTxtHelpFile))};
  if (names.first() != "kavornus.html") names << "kavornus.html";
  for (const QString& name : names) {
    for (const std::string& dir : LanguageModuleDirectories()) {
      const QString path = QDir(Q(dir)).filePath("help/" + name);
      if (QFileInfo::exists(path)) return QUrl::fromLocalFile(path).toString();
    }
    if (QFileInfo::exists(":/help/" + name)) return "qrc:/help/" + name;
  }
  return {};
}

HelpViewer* HelpViewer::Show(QWidget* owner, int topic) {
  if (!instance_) instance_ = new HelpViewer(owner);
  instance_->Open(topic);
  instance_->show();
  instance_->raise();
  instance_->activateWindow();
  return instance_;
}

void HelpViewer::Quit() {
  if (instance_) instance_->close();
}

HelpViewer* HelpViewer::Instance() { return instance_; }

void HelpViewer::Open(int topic) {
  QUrl url(HelpSource());
  if (topic != 0) url.setFragment(QStringLiteral("topic%1").arg(topic));
  browser_->setSource(url);
  if (topic != 0) browser_->scrollToAnchor(url.fragment());
  setWindowTitle(browser_->documentTitle());
}

bool DialogHelpKey::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
    return QObject::eventFilter(watched, event);
  auto* widget = qobject_cast<QWidget*>(watched);
  auto* dialog = widget ? qobject_cast<QDialog*>(widget->window()) : nullptr;
  if (!dialog || qobject_cast<HelpViewer*>(dialog)) return QObject::eventFilter(watched, event);
  if (auto* help = dialog->findChild<QAbstractButton*>("2073")) help->click();
  return true;
}

}  // namespace kvx::gui
