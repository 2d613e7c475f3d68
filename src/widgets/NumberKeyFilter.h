#pragma once
// Key filter of the number fields: a comma becomes a point, only digits and the point are
// typed; editing and navigation keys pass. Enter can run an action.
#include <QObject>

#include <functional>

class QLineEdit;

class NumberKeyFilter : public QObject {
    Q_OBJECT
public:
    // Installs the filter on the field; it is owned by the field.
    static NumberKeyFilter* install(QLineEdit* field, std::function<void()> onEnter = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit NumberKeyFilter(QLineEdit* field, std::function<void()> onEnter);
    std::function<void()> m_onEnter;
};
