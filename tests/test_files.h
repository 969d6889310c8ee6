#pragma once

// Fixture files the tests hand to the code under test.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// Writes conteudo to nome in pasta and returns its path; a file that cannot
// be written fails the test.
inline QString gravarArquivo(const QString& pasta, const QString& nome, const QByteArray& conteudo)
{
    const QString caminho = QDir(pasta).filePath(nome);
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(conteudo) == conteudo.size()) << caminho.toStdString();
    return caminho;
}
