#pragma once

// owserver with one simulated iButton (ROM 01000001FE0000CB) on a free
// loopback port, for the windows that read keys.
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

inline QString iniciarOwserverComUmaChave(QProcess& processo)
{
    QTcpServer livre;
    livre.listen(QHostAddress::LocalHost);
    const quint16 porta = livre.serverPort();
    livre.close();
    processo.start(QStringLiteral("/usr/bin/owserver"),
                   {QStringLiteral("--foreground"), QStringLiteral("-p"), QStringLiteral("127.0.0.1:%1").arg(porta), QStringLiteral("--tester=01")});
    EXPECT_TRUE(processo.waitForStarted(5000));
    for (int i = 0; i < 50; ++i) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, porta);
        if (s.waitForConnected(100))
            break;
        QTest::qWait(100);
    }
    return QStringLiteral("127.0.0.1:%1").arg(porta);
}
