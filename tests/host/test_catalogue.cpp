// The whole library as the programs register it: every family's rows together.
#include "app/function_families.h"
#include "host/function_table.h"

#include <gtest/gtest.h>

using namespace ormivex;

TEST(Catalogue, EveryFamilyRegistersItsNamesOnce)
{
    FunctionTable table;
    registerAllFunctions(table);
    int names = 0;
    for (const auto& row : table.rows()) {
        names += int(row->names.size());
        for (const QString& name : row->names)
            EXPECT_EQ(table.find(name), row.get()) << name.toStdString();
    }
    // 127 host functions under 247 names, no name served by two rows.
    EXPECT_EQ(table.rows().size(), 127u);
    EXPECT_EQ(names, 247);
    EXPECT_EQ(table.nameCount(), names);
    for (const char* name : {"FileExists", "File_Exist", "Файл_Существует"})
        EXPECT_EQ(table.find(QString::fromUtf8(name)), table.find(QStringLiteral("file_exist"))) << name;
    EXPECT_EQ(table.find(QStringLiteral("DELETEFILE")), table.find(QStringLiteral("Файл_Удалить")));
    EXPECT_EQ(table.find(QStringLiteral("время_сравнить")), table.find(QStringLiteral("TIME_COMPARE")));
    EXPECT_NE(table.find(QStringLiteral("Time_Compare")), nullptr);
}
