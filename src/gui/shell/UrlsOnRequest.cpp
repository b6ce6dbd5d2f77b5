#include "shell/UrlsOnRequest.h"

namespace kvx::gui {

namespace {
const QString kUriList = QStringLiteral("text/uri-list");
}  // namespace

QStringList UrlsOnRequest::formats() const { return {kUriList}; }

bool UrlsOnRequest::hasFormat(const QString& mimeType) const { return mimeType == kUriList; }

QVariant UrlsOnRequest::retrieveData(const QString& mimeType, QMetaType) const {
  if (mimeType != kUriList) return {};
  // Made once: a target may ask again, or for another form of the same list.
  if (!urls_) {
    const Producer produce = std::exchange(produce_, nullptr);
    urls_ = produce ? produce() : QList<QUrl>();
  }
  QVariantList list;
  for (const QUrl& url : *urls_) list << url;
  return list;
}

}  // namespace kvx::gui
