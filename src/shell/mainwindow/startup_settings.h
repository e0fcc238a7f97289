// The program's settings file "Ormivex.ini" at start-up and at close: the ABOUT keys, the FireBird keys
// written back with the values just read, the closing keys, and the database component's start-up
// connection test. No window is involved; the main window calls these in its start-up step and close
// query.
#pragma once

#include <QString>

namespace ormivex {

class FbDatabase;

inline constexpr const char* kVersionText = "0.18 [15.07.2015]";

// Program folder + "Ormivex.ini".
QString Settings_File(const QString& programFolder);

// The date and time text of the settings file and the status-bar clock, for now.
QString Settings_NowText();

// Writes the ABOUT keys in their order: AboutR, About, EXE_name, Version, Status, Author, (c), Dir_Start,
// Date_Open. Each write is skipped when the program folder is not writable.
void Settings_WriteAbout(const QString& programFolder, const QString& exeName, const QString& status);

struct FireBirdStartup {
    bool connectOnStart = false;
    bool disconnectOnStart = true;
};
// Reads YesConnectOnStart (default false), then YesDisconnectOnStart (default true), writing each back.
FireBirdStartup Settings_ReadFireBird(const QString& settingsFile);

// The start-up connection test: when the database file exists, connect when asked (and start the
// default transaction), then disconnect when asked, whatever happened. The connection error's text, if
// any, is returned for the top-level report; empty when there was none.
QString Database_StartupTest(FbDatabase& database, const FireBirdStartup& settings);

// The build state written as Status: "release" or "debug".
QString Build_Status();

} // namespace ormivex
