#pragma once
// Progress box (object name TForm18) of long start-up work (a caption and a bar), driven through IProgress.
#include "db/Platform.h"

#include <QDialog>

class QLabel;
class QProgressBar;

class ProgressBox : public QDialog, public IProgress {
    Q_OBJECT
public:
    explicit ProgressBox(QWidget* parent = nullptr);
    // maximum 0: a bar without end.
    void start(const QString& caption, int maximum) override;
    void setPosition(int position) override;
    void finish() override;

    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
};
