#pragma once
// The live-TV page ("/live-tv"): the TV guide loaded once, shown as a grid of
// channel tiles ("En direct") or as the programme guide ("Programme TV"),
// both filtered by one category chip. Opening a channel plays an https HLS
// stream in the live player page or sends an https official page to the
// system's browser.
#include "models/live_tv_channel.h"
#include "state/record_list_model.h"
#include "state/screen_load.h"
#include "state/screen_state.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

namespace velmora {

class LiveTvState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int selectedView READ selectedView WRITE setSelectedView NOTIFY viewChanged)
    Q_PROPERTY(QString selectedCategory READ selectedCategory NOTIFY guideChanged)
    Q_PROPERTY(QStringList chips READ chips NOTIFY guideChanged)
    // The selected category's channels, in the guide's order; its status is
    // the guide's load.
    Q_PROPERTY(RecordListModel* channels READ channels CONSTANT)

public:
    // How an official page reaches the system's browser; tests install one.
    using UrlOpener = std::function<bool(const QUrl&)>;
    static void setUrlOpener(UrlOpener opener); // empty: the system's

    explicit LiveTvState(QObject* parent = nullptr);

    int selectedView() const { return view_; }
    void setSelectedView(int view);
    QString selectedCategory() const { return category_; }
    QStringList chips() const;
    RecordListModel* channels() { return &channels_.model(); }

    Q_INVOKABLE void reload();
    Q_INVOKABLE void selectCategory(const QString& name);
    Q_INVOKABLE void open(const QVariantMap& channel);
    Q_INVOKABLE void back();

    Q_INVOKABLE int columns(double width) const;
    Q_INVOKABLE QString channelName(const QVariantMap& channel) const;
    Q_INVOKABLE QString programmeLine(const QVariantMap& channel) const;
    Q_INVOKABLE bool isHttps(const QString& address) const;

signals:
    void viewChanged();
    void guideChanged();
    // The live player page is to be shown for this stream.
    void playRequested(const QString& name, const QString& sourceUrl);

protected:
    void started() override;

private:
    QList<LiveTvChannel> rowsOf(const QString& category) const;

    int view_ = 0;
    QString category_ = QStringLiteral("Toutes");
    // The whole guide, whatever the category.
    QVariantList all_;
    ListLoad<LiveTvChannel> channels_;
};

} // namespace velmora
