#pragma once

class QCoreApplication;
class QTranslator;

namespace ormivex {

// Loads Qt's own Russian texts (standard buttons, the file dialog) so they match the program's windows.
// Returns the installed translator (owned by app), or null when the translation files are not installed:
// the texts then stay English.
QTranslator* installQtTranslations(QCoreApplication& app);

} // namespace ormivex
