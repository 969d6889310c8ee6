#pragma once

#include <QLockFile>
#include <QObject>

#include <memory>

class QLocalServer;
class QWidget;

namespace quarvo {

// One running program per operating-system user and program folder: a lock
// file held for the program's life, and a local socket through which a
// second start asks the first to come to the front before it ends.
class InstanciaUnica : public QObject {
    Q_OBJECT
public:
    InstanciaUnica(const QString& nome, const QString& pasta);
    ~InstanciaUnica() override;

    // false: another instance runs; chamouAPrimeira() says whether it was
    // reached and asked to show itself.
    bool primeira();
    bool chamouAPrimeira() const { return chamou_; }
    void definirJanela(QWidget* janela) { janela_ = janela; }

private:
    QString nome_;
    QLockFile trava_;
    std::unique_ptr<QLocalServer> servidor_;
    QWidget* janela_ = nullptr;
    bool chamou_ = false;
};

} // namespace quarvo
