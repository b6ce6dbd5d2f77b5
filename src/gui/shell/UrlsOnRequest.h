#pragma once
// The data of a drag out of the window: local file URLs made only when the
// drop target first asks for them (files extracted, the image saved). An
// empty list drops nothing.

#include <QList>
#include <QMimeData>
#include <QUrl>

#include <functional>
#include <optional>

namespace kvx::gui {

class UrlsOnRequest : public QMimeData {
  Q_OBJECT

public:
  using Producer = std::function<QList<QUrl>()>;
  explicit UrlsOnRequest(Producer produce) : produce_(std::move(produce)) {}

  QStringList formats() const override;
  bool hasFormat(const QString& mimeType) const override;
  // Whether the URLs were asked for yet.
  bool produced() const { return urls_.has_value(); }

protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
  mutable Producer produce_;
  mutable std::optional<QList<QUrl>> urls_;
};

}  // namespace kvx::gui
