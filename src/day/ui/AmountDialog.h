#pragma once
// The amount dialog "Mengeneingabe" (object name TForm2): grams (typed, slider or household portions) and the
// time of day for one food. One shared window: each caller (day page, plan page, dish page)
// sets the inputs, shows it modally and reads the outputs.
#include "day/Portions.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;

class AmountDialog : public QDialog {
    Q_OBJECT
public:
    explicit AmountDialog(QWidget* parent = nullptr);

    // Inputs: the food and the text of the name label.
    void setFood(const QString& ndbNo, const QString& nameLabel);
    // Presets amount and time for changing an existing entry (after setFood).
    void presetEntry(const QString& amountText, const QString& timeText);
    // Shows the dialog modally (through the day pages' dialog runner); true when an amount
    // was handed over, false when cancelled (also for the amount "0").
    bool execute();

    // Outputs.
    QString amountText() const { return m_amountOut; }  // trimmed, decimal point
    QString timeText() const { return m_timeOut; }
    bool cancelled() const { return m_cancelled; }

    // Controls (object names as in the description of the dialog).
    QLabel* Label1 = nullptr;          // food name, green and bold
    QLineEdit* edit1 = nullptr;        // amount in grams
    QSlider* TrackBar1 = nullptr;      // 0 .. 1000 g
    QLabel* Label3 = nullptr;          // "Portionseinheit:"
    QComboBox* ComboBox1 = nullptr;    // portion units
    QLabel* Label4 = nullptr;          // "Portionsgröße:"
    QLabel* Label5 = nullptr;          // the portion size text
    QLabel* Label6 = nullptr;          // "Portionen:"
    QLineEdit* edit2 = nullptr;        // portion count (not editable)
    QSpinBox* UpDown2 = nullptr;       // spinner 0 .. 9999
    QLineEdit* zeitanzeige = nullptr;  // time of day
    QPushButton* Button1 = nullptr;    // "Weiter"
    QPushButton* Button2 = nullptr;    // "Abbruch"

public Q_SLOTS:
    void fillPortionen();
    void ComboBox1Change();
    void TrackBar1Change(int position);
    void edit1Change(const QString& text);
    void UpDown2Click(int value);
    void zeitanzeigeExit();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void prepareForShow();
    void showState();
    void setPortionControlsVisible(bool visible);
    QString m_ndbNo;
    PortionChoices m_choices;
    PortionState m_state;
    QString m_lastAmount = QStringLiteral("0");
    QString m_presetAmount, m_presetTime;
    QString m_amountOut, m_timeOut;
    bool m_cancelled = true;
    bool m_updating = false;
    bool m_prepared = false;
    int m_spinValue = 0;
};

// The program's one amount dialog (created on first use, parented to the main window).
AmountDialog& amountDialog();
