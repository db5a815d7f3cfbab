#pragma once

#include <QString>

class Database;

// The versions of the tables, each a step for SQLite and one for PostgreSQL. apply() brings a
// database from the version it records (SQLite's user_version, PostgreSQL's schema_version
// table) to the newest in one transaction; instances starting side by side on one PostgreSQL
// server take turns (an advisory lock), so each step runs once.
class SchemaMigrations
{
public:
    static bool apply(Database &database, QString *error);
    static int newest();
    // The version `database` records now; -1 when it cannot be read.
    static int current(Database &database);
};
