#pragma once
// The page "Lebensmittel" in the main window: the sub-pages "Nachschlagewerk", "Eingabe" and
// "Gerichte verwalten", the menu commands of own foods, personal lists and food groups, the
// start-up steps of the food lists, and the search dialog for the day page.
class DishPage;
class FoodReferencePage;
class OwnFoodPage;
class MainWindow;

void installFoodPages(MainWindow& mainWindow);

// The installed pages (nullptr before installFoodPages).
FoodReferencePage* foodReferencePage();
OwnFoodPage* ownFoodPage();
DishPage* dishPage();

// ladeLebensmittelGruppen: the group names of the shipped groups and the current user's
// into the choosers of the search, input and dish pages (each shows its first item).
void ladeLebensmittelGruppen();
// Reloads every food list of the pages (own foods, dishes, personal list).
void reloadFoodLists();

// Menu "Pers. Lebenmittel -> Benutzer" (PersonalFoodCopyDialog, TForm7) and "Lebensmittelgruppen" (FoodGroupDialog, TForm12).
void PersLebenmittel1Click();
void Lebensmittelgruppen1Click();
