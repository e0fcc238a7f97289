// The settings file at start-up and close (see startup_settings.h).
#include "shell/mainwindow/startup_settings.h"

#include "data/fb_database.h"
#include "platform/file_helpers.h"
#include "platform/format_settings.h"
#include "platform/ini_file.h"

#include <QDateTime>
#include <QFileInfo>

namespace ormivex {

QString Settings_File(const QString& programFolder)
{
    // The file name is appended to the folder as Dir_WithSlash returns it; the same helper forms
    // the Dir_Start value written in the ABOUT section.
    return Dir_WithSlash(programFolder) + QStringLiteral("Ormivex.ini");
}

QString Settings_NowText()
{
    return dateTimeText(QDateTime::currentDateTime());
}

QString Build_Status()
{
#ifdef NDEBUG
    return QStringLiteral("release");
#else
    return QStringLiteral("debug");
#endif
}

void Settings_WriteAbout(const QString& programFolder, const QString& exeName, const QString& status)
{
    const QString ini = Settings_File(programFolder);
    const QString section = QStringLiteral("ABOUT");
    // The array order is the order the keys are written in; Date_Open takes the time at the moment
    // of this call.
    const std::pair<const char*, QString> keys[] = {
        {"AboutR", QStringLiteral("Интерпретатор скриптов")},
        {"About", QStringLiteral("Script interpreter")},
        {"EXE_name", exeName},
        {"Version", QString::fromLatin1(kVersionText)},
        {"Status", status},
        {"Author", QStringLiteral("The Ormivex developers")},
        {"(c)", QStringLiteral("(c) 2026 The Ormivex developers")},
        {"Dir_Start", Dir_WithSlash(programFolder)},
        {"Date_Open", Settings_NowText()},
    };
    // One Ini_WriteText call per key, each naming the file again, so every key is written on its
    // own.
    for (const auto& [key, value] : keys)
        Ini_WriteText(ini, section, QString::fromLatin1(key), value);
}

FireBirdStartup Settings_ReadFireBird(const QString& ini)
{
    const QString section = QStringLiteral("FireBird");
    FireBirdStartup s;
    // Each value is written back right after it is read, so a key missing from the file appears
    // there with its default: an absent YesConnectOnStart reads as false and false is written.
    s.connectOnStart = Ini_ReadBool(ini, section, QStringLiteral("YesConnectOnStart"), false);
    Ini_WriteBool(ini, section, QStringLiteral("YesConnectOnStart"), s.connectOnStart);
    s.disconnectOnStart = Ini_ReadBool(ini, section, QStringLiteral("YesDisconnectOnStart"), true);
    Ini_WriteBool(ini, section, QStringLiteral("YesDisconnectOnStart"), s.disconnectOnStart);
    return s;
}

QString Database_StartupTest(FbDatabase& database, const FireBirdStartup& settings)
{
    // No database file: no connection is tried and the result is empty, whatever the settings ask.
    if (!QFileInfo(database.databaseName()).isFile())
        return QString();
    QString error;
    if (settings.connectOnStart) {
        try {
            // When connect throws, startTransaction is not reached; the error text is kept and the
            // disconnect step below still runs.
            database.connect();
            database.startTransaction();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
    }
    if (settings.disconnectOnStart) {
        try {
            database.disconnect();
        } catch (const std::exception& e) {
            // The first error wins: a disconnect failure is reported only when connecting gave
            // none. Only std::exception is caught here.
            if (error.isEmpty())
                error = QString::fromUtf8(e.what());
        }
    }
    return error;
}

} // namespace ormivex
