#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

// A framed column of radio buttons with one selected item.
//
// clicked() is emitted when the selection moves to another item, by mouse or
// keyboard; clicking the item that is already selected emits nothing.
class RadioGroup : public QGroupBox {
    Q_OBJECT

public:
    RadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);

    // The selected item, -1 when none is.
    int ItemIndex() const;
    void setItemIndex(int index);

    QRadioButton* button(int index) const;
    int count() const;

signals:
    void clicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrangeButtons();
    void updateTabStops();

    QButtonGroup* items = nullptr;
};
