#pragma once

#include <QLockFile>
#include <QObject>

#include <memory>

class QLocalServer;
class QWidget;

namespace quarvo {

// One running program per user: a lock file held for the program's life, and
// a local socket through which a second start asks the first to come to the
// front before it ends.
class InstanciaUnica : public QObject {
    Q_OBJECT
public:
    explicit InstanciaUnica(const QString& nome);
    ~InstanciaUnica() override;

    // false: another instance runs (it has been asked to show itself).
    bool primeira();
    void definirJanela(QWidget* janela) { janela_ = janela; }

private:
    QString nome_;
    QLockFile trava_;
    std::unique_ptr<QLocalServer> servidor_;
    QWidget* janela_ = nullptr;
};

} // namespace quarvo
