#pragma once

// Drives modal windows from a test: each step waits for a visible window that
// matches it, acts on it, and the next step waits for the next window.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMultiMap>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

class Roteiro : public QObject {
public:
    using Passo = std::function<bool()>; // true when it found its window and acted

    Roteiro()
    {
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (passos_.empty()) {
                timer_.stop();
                return;
            }
            if (ocupado_)
                return;
            ocupado_ = true;
            if (passos_.front()())
                passos_.pop_front();
            ocupado_ = false;
        });
    }
    ~Roteiro() override
    {
        if (!passos_.empty())
            ADD_FAILURE() << passos_.size() << " step(s) of the script never ran";
    }

    // Acts on the first visible top-level window of type T.
    template <typename T> Roteiro& quando(std::function<void(T*)> acao)
    {
        passos_.push_back([acao] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) {
                    acao(t);
                    return true;
                }
            return false;
        });
        timer_.start();
        return *this;
    }

    // A message box: checks its text and presses the given button.
    Roteiro& mensagem(const QString& texto, QMessageBox::StandardButton botao = QMessageBox::Ok)
    {
        return quando<QMessageBox>([texto, botao](QMessageBox* caixa) {
            EXPECT_EQ(caixa->text().toStdString(), texto.toStdString());
            if (QAbstractButton* b = caixa->button(botao))
                b->click();
            else
                caixa->accept();
        });
    }

    // Lets the event loop run until the script is done (or the time is up).
    void esperarFim(int limiteMs = 15000)
    {
        QElapsedTimer t;
        t.start();
        while (!passos_.empty() && t.elapsed() < limiteMs)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    bool terminado() const { return passos_.empty(); }

private:
    std::deque<Passo> passos_;
    QTimer timer_;
    bool ocupado_ = false;
};

// Where the tests leave pictures of the windows they drive.
inline QString pastaDeCapturas()
{
    const QString pasta = QDir(QStringLiteral(CAPTURAS)).absolutePath();
    QDir().mkpath(pasta);
    return pasta;
}

// A picture of the screen with the given windows, bottom one first, each at
// its place (the offscreen screen keeps no picture of its own).
inline void capturarTela(const QString& nome, std::initializer_list<QWidget*> janelas)
{
    QPixmap tela(QApplication::primaryScreen()->size());
    tela.fill(QColor(40, 48, 60));
    QPainter p(&tela);
    for (QWidget* w : janelas)
        p.drawPixmap(w->frameGeometry().topLeft(), w->grab());
    p.end();
    tela.save(QDir(pastaDeCapturas()).filePath(nome));
}

// Whether w's centre lies on the centre of area (a pixel or two apart).
inline bool centradoEm(const QWidget* w, const QRect& area)
{
    return (w->frameGeometry().center() - area.center()).manhattanLength() <= 3;
}

// Runs the event loop for a while (timers of the windows fire meanwhile).
inline void esperar(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The letters Alt reaches in a window: the visible buttons (the bar's
// included), the labels of fields and the group boxes, each with its text.
inline QMultiMap<QChar, QString> atalhos(QWidget* janela)
{
    QMultiMap<QChar, QString> letras;
    const auto anotar = [&](const QString& texto) {
        const qsizetype i = QString(texto).replace(QStringLiteral("&&"), QStringLiteral("__")).indexOf(QLatin1Char('&'));
        if (i >= 0 && i + 1 < texto.size())
            letras.insert(texto.at(i + 1).toUpper(), texto);
    };
    for (QAbstractButton* b : janela->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(janela))
            anotar(b->text());
    for (QLabel* l : janela->findChildren<QLabel*>())
        if (l->isVisibleTo(janela) && l->buddy())
            anotar(l->text());
    for (QGroupBox* g : janela->findChildren<QGroupBox*>())
        if (g->isVisibleTo(janela))
            anotar(g->title());
    for (QMenuBar* barra : janela->findChildren<QMenuBar*>())
        if (barra->isVisibleTo(janela))
            for (QAction* menu : barra->actions())
                anotar(menu->text());
    return letras;
}

// Every Alt letter of the window leads to one place (a failure names the
// letter and its captions).
inline void conferirAtalhosUnicos(QWidget* janela)
{
    const QMultiMap<QChar, QString> letras = atalhos(janela);
    for (const QChar letra : letras.uniqueKeys())
        EXPECT_EQ(letras.count(letra), 1) << "Alt+" << QString(letra).toStdString() << ": "
                                          << QStringList(letras.values(letra)).join(QStringLiteral(", ")).toStdString();
}
