// A real Firebird server for tests: the Debian server package's server started on the loopback address
// with a configuration, security database and lock folder of its own. Skips the test when the package is
// not installed.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ormivex::test {

inline const QString kServer = QStringLiteral("/usr/sbin/firebird");
inline const QString kSystemRoot = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");
inline const QString kSecurityDb = QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb");

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

class FbServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFileInfo(kServer).isExecutable() || !QFileInfo(kSecurityDb).isFile())
            GTEST_SKIP() << "the Firebird server package is not installed (scripts/setup installs it)";
        // One server test at a time on this machine: two set-ups at once make the engine's tool fail.
        serial = ::open((QDir::tempPath() + "/ormivex-fb-server-test.lock").toLocal8Bit().constData(),
                        O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        ASSERT_GE(serial, 0);
        while (::flock(serial, LOCK_EX) != 0)
            ASSERT_EQ(errno, EINTR);
        root = dir.filePath("root");
        ASSERT_TRUE(QDir().mkpath(root));
        ASSERT_TRUE(QDir().mkpath(dir.filePath("lock")));
        for (const QString& name : QDir(kSystemRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            if (name != "firebird.conf" && name != "databases.conf" && name != "intl") {
                ASSERT_TRUE(QFile::link(kSystemRoot + "/" + name, root + "/" + name));
            }
        // The engine loads its character-set library from "intl" here and refuses a linked one.
        ASSERT_TRUE(QDir().mkpath(root + "/intl"));
        ASSERT_TRUE(QFile::copy(kSystemRoot + "/intl/libfbintl.so", root + "/intl/libfbintl.so"));
        ASSERT_TRUE(QFile::copy(kSecurityDb, dir.filePath("security3.fdb")));
        writeFile(root + "/databases.conf",
                  ("security.db = " + dir.filePath("security3.fdb") + "\n{\n  RemoteAccess = false\n}\n").toUtf8());
        env = QProcessEnvironment::systemEnvironment();
        env.insert("FIREBIRD", root);
        env.insert("FIREBIRD_LOCK", dir.filePath("lock") + "/");
        // The server's own SYSDBA password, set in its security database through the embedded engine.
        QProcess isql;
        isql.setProcessEnvironment(env);
        isql.start("isql-fb", {"-q", "-user", "SYSDBA", dir.filePath("security3.fdb")});
        isql.write("create or alter user SYSDBA password 'vintrelap' using plugin Srp; commit;\n");
        isql.closeWriteChannel();
        ASSERT_TRUE(isql.waitForFinished(60000));
        ASSERT_EQ(isql.exitCode(), 0) << isql.readAll().constData();
        // A port of its own: another one is tried when the server cannot listen on the first.
        for (int attempt = 0; attempt < 5 && !listening(); ++attempt) {
            port = 20000 + int((::getpid() * 7 + attempt * 131) % 20000);
            writeFile(root + "/firebird.conf", QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\n"
                                                              "ServerMode = Super\nIpcName = ormivex_test_%1\n")
                                                   .arg(port)
                                                   .toUtf8());
            server.setProcessEnvironment(env);
            server.start(kServer, {});
            ASSERT_TRUE(server.waitForStarted());
            for (int i = 0; i < 50 && !listening() && server.state() == QProcess::Running; ++i)
                QThread::msleep(100);
            if (!listening()) {
                server.kill();
                server.waitForFinished();
            }
        }
        ASSERT_TRUE(listening()) << "the server did not start";
    }
    void TearDown() override
    {
        struct Release {
            int fd;
            ~Release()
            {
                if (fd >= 0)
                    ::close(fd);
            }
        } release{serial};
        if (server.state() == QProcess::Running) {
            server.terminate();
            if (!server.waitForFinished(10000)) {
                server.kill();
                server.waitForFinished();
            }
        }
    }
    // Whether something listens on the loopback port (from the kernel's table of sockets).
    bool listening() const
    {
        if (port == 0)
            return false;
        QFile tcp("/proc/net/tcp");
        if (!tcp.open(QIODevice::ReadOnly))
            return false;
        const QByteArray want = QStringLiteral("0100007F:%1").arg(port, 4, 16, QChar('0')).toUpper().toLatin1();
        for (const QByteArray& line : tcp.readAll().split('\n'))
            if (line.simplified().split(' ').value(1) == want && line.simplified().split(' ').value(3) == "0A")
                return true;
        return false;
    }

    QTemporaryDir dir;
    QString root;
    QProcessEnvironment env;
    QProcess server;
    int port = 0;
    int serial = -1;
};

} // namespace ormivex::test
