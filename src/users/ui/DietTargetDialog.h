#pragma once
// Dialog "Diätvorgaben" (DietTargetDialog, object name TForm16): the diet definitions of table Diaeten.
#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class DietTargetDialog : public QDialog {
    Q_OBJECT
public:
    explicit DietTargetDialog(QWidget* parent = nullptr);

    QTreeWidget* dietlist = nullptr;  // "Vorhandene Diäten"
    QLineEdit* d_name = nullptr;
    QLineEdit* e_edt = nullptr;  // protein %
    QLineEdit* f_edt = nullptr;  // fat %
    QLineEdit* k_edt = nullptr;  // carbohydrate %
    QPushButton *Hinzufuegen = nullptr, *Neu = nullptr, *Aendern = nullptr, *Loeschen = nullptr,
                *Schliessen = nullptr;

    // Runs on "Schließen" before the dialog closes (refills the page's diet list).
    std::function<void()> onClose;
    // index of the remembered diet, 0 for none.
    int rememberedIndex() const { return m_index; }

public Q_SLOTS:
    void fillList();
    void itemClicked(QTreeWidgetItem* item);
    void HinzufuegenClick();
    void NeuClick();
    void AendernClick();
    void LoeschenClick();
    void SchliessenClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The three shares from the fields; false (with a message) when one is not a number.
    bool shares(double* protein, double* fat, double* carbohydrate);
    void nameEdited(const QString& text);
    int m_index = 0;
};
