#pragma once
class MainWindow;
// Puts the pages and dialogs of the subsystems into the main window's page containers
// and connects their menu commands. Called once by the main window after it built its frame.
void installSubsystemPages(MainWindow& mainWindow);
