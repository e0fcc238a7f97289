// The build's layer check: a target below the desktop program that reaches QtGui or QtWidgets, directly or
// through another library, fails the configure step.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Configures a small project that uses the project's layer helpers; returns the exit code and output.
std::pair<int, QString> configure(const QTemporaryDir& dir, const QString& deps)
{
    QFile list(dir.filePath(QStringLiteral("CMakeLists.txt")));
    EXPECT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(QStringLiteral(
        "cmake_minimum_required(VERSION 3.25)\n"
        "project(LayerCheck LANGUAGES CXX)\n"
        "find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets)\n"
        "include(\"%1/cmake/Layers.cmake\")\n"
        "add_library(middle INTERFACE)\n"
        "target_link_libraries(middle INTERFACE %2)\n"
        "ormivex_layer(low DIR \"${CMAKE_CURRENT_SOURCE_DIR}\" DEPS middle)\n"
        "ormivex_forbid_gui(low)\n").arg(QStringLiteral(ORMIVEX_SOURCE_DIR), deps).toUtf8());
    list.close();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("cmake"), {QStringLiteral("-S"), dir.path(), QStringLiteral("-B"),
                                      dir.filePath(QStringLiteral("build")), QStringLiteral("-G"), QStringLiteral("Ninja")});
    EXPECT_TRUE(p.waitForFinished(-1));
    return {p.exitCode(), QString::fromUtf8(p.readAll())};
}

} // namespace

TEST(Layers, GuiModulesBelowTheDesktopProgramFailTheConfigureStep)
{
    struct Case { const char* deps; bool ok; };
    const Case cases[] = {{"Qt6::Core", true}, {"Qt6::Widgets", false}, {"Qt6::Core Qt6::Gui", false}};
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const auto [code, output] = configure(dir, QString::fromLatin1(c.deps));
        EXPECT_EQ(code == 0, c.ok) << c.deps << "\n" << output.toStdString();
        if (!c.ok)
            EXPECT_TRUE(output.contains(QStringLiteral("low must not depend on a GUI module"))) << output.toStdString();
    }
}
