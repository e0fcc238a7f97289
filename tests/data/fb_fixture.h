// A fresh database file, created with the embedded engine in a temporary folder, for the database tests.
#pragma once

#include "data/fb_database.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ormivex::test {

class FbFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("TEST.FDB"));
        FbSettings s;
        s.databaseName = path;
        FbDatabase::createDatabase(s);
        db.settings().databaseName = path;
    }
    // Runs DDL or DML lines and commits them.
    void exec(const QString& sql) { db.run(QStringList{sql}); }

    QTemporaryDir dir;
    QString path;
    FbDatabase db;
};

} // namespace ormivex::test
