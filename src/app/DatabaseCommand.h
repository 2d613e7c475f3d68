#pragma once
// The command of the main program that sets up a shared practice database, run without a
// window:
//
//   kalvera --init-database postgresql://USER@HOST:PORT/DB [--copy-from PATH/Daten.mdb] [--home DIR]
//
// creates the schema and its SQL functions on an empty PostgreSQL database and loads the
// catalogue and reference data shipped in the program folder's Daten.mdb (the shipped part of
// it only, never the rows of users); with --copy-from it moves the whole single-workstation
// database at PATH into it instead and checks the row counts. The password comes from
// ~/.pgpass or is asked on the terminal. Messages are German; the exit code is 0 on success
// and 1 on failure.
#include <QStringList>

// True when the command line asks for the database command (decided before any
// application object exists, since the command opens no window).
bool isDatabaseCommand(int argc, char** argv);
// Runs it; the arguments include the program name. Returns the exit code.
int runDatabaseCommand(const QStringList& arguments);
