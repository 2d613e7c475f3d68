#pragma once
// The plan management "Ernährungspläne verwalten": the current user's plans of a category
// (with check boxes), and a plan's name, description and photo. "Neu speichern" creates a
// plan, "Ändern" changes the selected one, "Löschen" deletes the ticked ones with their
// entries and sums, "Klonen" copies the selected one, "Neu" empties the fields.
#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TListviewDB;

class PlanManagementDialog : public QDialog {
    Q_OBJECT
public:
    explicit PlanManagementDialog(QWidget* parent = nullptr);

    // Categories and the list of the first one (done when the dialog is shown).
    void loadCategories();
    // The plan selected in the list (its number; empty when none).
    QString selectedPlan() const { return m_planId; }

    // Clones a plan as the plan page does ("Plan klonen"); without it the dialog clones itself.
    std::function<bool(const QString& planId)> clonePlan;

    QComboBox* rubrik = nullptr;            // category (choice only)
    TListviewDB* plaene = nullptr;          // plans with check boxes; row ids eplanindex, bild
    QLineEdit* planname = nullptr;          // "Planname:" (at most 49 characters)
    QPlainTextEdit* beschreibung = nullptr; // "Beschreibung:"
    QLineEdit* foto = nullptr;              // "Zugehöriges Foto:" path
    QPushButton* fotoSuchen = nullptr;      // browse
    QLabel* fotoVorschau = nullptr;         // the selected plan's photo
    QPushButton* neuSpeichern = nullptr;    // "Neu speichern"
    QPushButton* aendern = nullptr;         // "Ändern"
    QPushButton* loeschen = nullptr;        // "Löschen"
    QPushButton* klonen = nullptr;          // "Klonen"
    QPushButton* neu = nullptr;             // "Neu"
    QPushButton* schliessen = nullptr;      // "Schließen"

public Q_SLOTS:
    void loadList();
    void plaeneClick();
    void fotoSuchenClick();
    void neuSpeichernClick();
    void aendernClick();
    void loeschenClick();
    void klonenClick();
    void neuClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void clearFields();
    void showPhoto(const QString& bild);
    void selectPlan(const QString& planId);
    QString m_planId;
    bool m_loaded = false;
};

// Opens the plan management modally over the main window.
void openPlanManagement(const std::function<bool(const QString& planId)>& clonePlan = {});
