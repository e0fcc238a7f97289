// The build's layer checks: a target below the desktop program that reaches QtGui or QtWidgets, directly or
// through another library, fails the configure step; a layer that includes a higher layer's header fails
// to compile.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Configures a small project that uses the project's layer helpers; returns the exit code and output.
std::pair<int, QString> configure(const QTemporaryDir& dir, const QString& deps)
{
    // The project file is written fresh into each temporary folder, and deps is pasted verbatim
    // after INTERFACE. "Qt6::Core Qt6::Gui" therefore links middle to both modules, and low
    // reaches any Qt module only through middle, never directly.
    QFile list(dir.filePath(QStringLiteral("CMakeLists.txt")));
    EXPECT_TRUE(list.open(QIODevice::WriteOnly));
    // ORMIVEX_SOURCE_DIR is a compile-time macro for the source tree, so the generated project
    // includes the real Layers.cmake. low.cpp is created empty by file(WRITE) during configure, so
    // the check needs no real source. The refusal is expected to come from ormivex_forbid_gui(low)
    // seeing GUI modules behind middle.
    list.write(QStringLiteral("cmake_minimum_required(VERSION 3.25)\n"
                              "project(LayerCheck LANGUAGES CXX)\n"
                              "find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets)\n"
                              "include(\"%1/cmake/Layers.cmake\")\n"
                              "add_library(middle INTERFACE)\n"
                              "target_link_libraries(middle INTERFACE %2)\n"
                              "file(WRITE \"${CMAKE_CURRENT_SOURCE_DIR}/low.cpp\" \"\")\n"
                              "ormivex_layer(low SOURCES low.cpp DEPS middle)\n"
                              "ormivex_forbid_gui(low)\n")
                   .arg(QStringLiteral(ORMIVEX_SOURCE_DIR), deps)
                   .toUtf8());
    // Closing flushes the written text to disk before cmake reads it; without it the configure
    // step could see an empty or partial list.
    list.close();
    QProcess p;
    // Merging the channels puts CMake's error messages and normal output into one stream, so
    // readAll returns the text that the tests search for the "must not depend" message.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("cmake"),
            {QStringLiteral("-S"), dir.path(), QStringLiteral("-B"), dir.filePath(QStringLiteral("build")),
             QStringLiteral("-G"), QStringLiteral("Ninja")});
    // A timeout of -1 waits as long as cmake runs; a false result only records a failure, and the
    // exit code is still returned.
    EXPECT_TRUE(p.waitForFinished(-1));
    return {p.exitCode(), QString::fromUtf8(p.readAll())};
}

} // namespace

TEST(Layers, GuiModulesBelowTheDesktopProgramFailTheConfigureStep)
{
    struct Case {
        const char* deps;
        bool ok;
    };
    // Core alone must configure, Widgets listed directly must fail, and Gui listed after Core must
    // fail too, so one forbidden module among allowed ones is enough to be refused.
    const Case cases[] = {{"Qt6::Core", true}, {"Qt6::Widgets", false}, {"Qt6::Core Qt6::Gui", false}};
    for (const Case& c : cases) {
        // A new temporary folder per case gives each configure its own build folder and CMake
        // cache, so no result carries over from the previous case.
        QTemporaryDir dir;
        const auto [code, output] = configure(dir, QString::fromLatin1(c.deps));
        // Only success versus failure is compared, not the exact exit code; the output is printed
        // to explain a mismatch.
        EXPECT_EQ(code == 0, c.ok) << c.deps << "\n" << output.toStdString();
        if (!c.ok) {
            EXPECT_TRUE(output.contains(QStringLiteral("low must not depend on a GUI module"))) << output.toStdString();
        }
    }
}

namespace {

void writeFile(const QString& path, const QByteArray& text)
{
    // The low and high subfolders do not exist yet, and QFile::open does not create folders, so
    // the parent path is made first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // ASSERT in a void helper returns only from writeFile, not from the test; the later steps
    // still run and fail on their own.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Two layers, "low" below "high", each in its own folder; lowInclude is what low.cpp includes.
std::pair<int, QString> buildTwoLayers(const QTemporaryDir& dir, const QByteArray& lowInclude)
{
    const QString root = dir.path();
    writeFile(root + QStringLiteral("/CMakeLists.txt"),
              QStringLiteral("cmake_minimum_required(VERSION 3.25)\n"
                             "project(LayerIncludes LANGUAGES CXX)\n"
                             "find_package(Qt6 REQUIRED COMPONENTS Core)\n"
                             "include(\"%1/cmake/Layers.cmake\")\n"
                             "add_subdirectory(low)\nadd_subdirectory(high)\n")
                  .arg(QStringLiteral(ORMIVEX_SOURCE_DIR))
                  .toUtf8());
    // low_layer declares no DEPS, while high_layer lists low_layer, so high.cpp including
    // "low/low.h" is the allowed direction.
    writeFile(root + QStringLiteral("/low/CMakeLists.txt"), "ormivex_layer(low_layer SOURCES low.cpp)\n");
    writeFile(root + QStringLiteral("/low/low.h"), "int low();\n");
    // lowInclude is spliced directly after "#include ", so callers pass it with its own quotes,
    // for example "\"high/high.h\"".
    writeFile(root + QStringLiteral("/low/low.cpp"), "#include " + lowInclude + "\nint low() { return 1; }\n");
    writeFile(root + QStringLiteral("/high/CMakeLists.txt"),
              "ormivex_layer(high_layer SOURCES high.cpp DEPS low_layer)\n");
    writeFile(root + QStringLiteral("/high/high.h"), "int high();\n");
    writeFile(root + QStringLiteral("/high/high.cpp"),
              "#include \"high/high.h\"\n#include \"low/low.h\"\nint high() { return low() + 1; }\n");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    const QString build = root + QStringLiteral("/build");
    p.start(QStringLiteral("cmake"),
            {QStringLiteral("-S"), root, QStringLiteral("-B"), build, QStringLiteral("-G"), QStringLiteral("Ninja")});
    // The build step runs only when configure exits with 0; otherwise the configure exit code and
    // output are returned as the result.
    p.waitForFinished(-1);
    if (p.exitCode() != 0)
        return {p.exitCode(), QString::fromUtf8(p.readAll())};
    // The same QProcess is started again after the first run finished, so readAll below returns
    // only the build step's output.
    p.start(QStringLiteral("cmake"), {QStringLiteral("--build"), build});
    p.waitForFinished(-1);
    return {p.exitCode(), QString::fromUtf8(p.readAll())};
}

} // namespace

TEST(Layers, ALowerLayerIncludingAHigherLayersHeaderFailsTheBuild)
{
    {
        QTemporaryDir dir;
        // Control case: low including its own header must build, which shows the failure below
        // comes from the upward include and not from the project setup.
        const auto [code, output] = buildTwoLayers(dir, "\"low/low.h\"");
        EXPECT_EQ(code, 0) << output.toStdString();
    }
    {
        QTemporaryDir dir;
        const auto [code, output] = buildTwoLayers(dir, "\"high/high.h\"");
        EXPECT_NE(code, 0) << output.toStdString();
        // The output must name the forbidden header, so the failure is the include rule and not an
        // unrelated compile error.
        EXPECT_TRUE(output.contains(QStringLiteral("high/high.h"))) << output.toStdString();
    }
}
