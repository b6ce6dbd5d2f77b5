// Another program on the X server beside the window, as a file manager
// would be, and the screen's picture:
//   kavornix-x11-peer source FILE...  a window whose drag carries the files' URLs
//   kavornix-x11-peer target OUT      a window that writes the local path of
//                                     every file dropped on it to OUT, a line each
//   kavornix-x11-peer screenshot PNG  the whole screen into a PNG file

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>

#include <cstdio>

namespace {

class Source : public QLabel {
public:
  explicit Source(QList<QUrl> urls) : QLabel("drag source"), urls_(std::move(urls)) {
    setWindowTitle("drag source");
    setAlignment(Qt::AlignCenter);
  }

protected:
  void mousePressEvent(QMouseEvent* event) override { pressedAt_ = event->position().toPoint(); }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance())
      return;
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setUrls(urls_);
    drag->setMimeData(data);
    const Qt::DropAction action = drag->exec(Qt::CopyAction);
    std::printf("drag ended: %d\n", int(action));
    std::fflush(stdout);
  }

private:
  QList<QUrl> urls_;
  QPoint pressedAt_;
};

class Target : public QLabel {
public:
  explicit Target(QString out) : QLabel("drop target"), out_(std::move(out)) {
    setWindowTitle("drop target");
    setAlignment(Qt::AlignCenter);
    setAcceptDrops(true);
  }

protected:
  void dragEnterEvent(QDragEnterEvent* event) override {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
  }
  void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
  void dropEvent(QDropEvent* event) override {
    QFile file(out_);
    if (!file.open(QIODevice::Append | QIODevice::Text)) return;
    QTextStream lines(&file);
    for (const QUrl& url : event->mimeData()->urls()) lines << url.toLocalFile() << '\n';
    event->acceptProposedAction();
  }

private:
  QString out_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() >= 2 && args[0] == "source") {
    QList<QUrl> urls;
    for (const QString& path : args.mid(1)) urls << QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    Source source(urls);
    source.resize(240, 160);
    source.show();
    return app.exec();
  }
  if (args.size() == 2 && args[0] == "target") {
    Target target(args[1]);
    target.resize(240, 160);
    target.show();
    return app.exec();
  }
  if (args.size() == 2 && args[0] == "screenshot")
    return QGuiApplication::primaryScreen()->grabWindow(0).save(args[1], "PNG") ? 0 : 1;
  std::fprintf(stderr, "usage: kavornix-x11-peer source FILE... | target OUT | screenshot PNG\n");
  return 2;
}
