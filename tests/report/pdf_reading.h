/*
 * Runs the poppler command-line tools on a PDF and hands back its text, its page count or a page
 * as an image. A tool that fails to start is not reported: the caller gets an empty text, -1 or a
 * null image.
 */
#pragma once

// Reading back the PDF files the tests write: the text as laid out and a
// page as a picture (poppler-utils).
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QString>

inline QString textoDoPdf(const QString& arquivo, int pagina = 0)
{
    QStringList argumentos = {QStringLiteral("-layout")};
    // Page 0 leaves out -f and -l, so the text of the whole document comes back.
    if (pagina > 0)
        argumentos << QStringLiteral("-f") << QString::number(pagina) << QStringLiteral("-l") << QString::number(pagina);
    argumentos << arquivo << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), argumentos);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int paginasDoPdf(const QString& arquivo)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {arquivo});
    p.waitForFinished(30000);
    for (const QString& linha : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (linha.startsWith(QLatin1String("Pages:")))
            return linha.mid(6).trimmed().toInt();
    return -1;
}

// Page (1-based) rasterised at dpi dots per inch.
inline QImage paginaComoImagem(const QString& arquivo, int pagina, int dpi)
{
    // With -singlefile the picture is named exactly prefix plus .png, without a page number, so a
    // later call for the same PDF overwrites it.
    const QString prefixo = arquivo + QStringLiteral(".pagina");
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(pagina), QStringLiteral("-l"),
             QString::number(pagina), QStringLiteral("-singlefile"), arquivo, prefixo});
    p.waitForFinished(60000);
    return QImage(prefixo + QStringLiteral(".png"));
}
