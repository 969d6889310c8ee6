#pragma once

#include <QWidget>

namespace quarvo {

// The borderless start-up picture with the version, centred on the screen
// and shown until the login.
class TFmSplash : public QWidget {
    Q_OBJECT
public:
    explicit TFmSplash(const QString& versao);

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    QString versao_;
};

} // namespace quarvo
