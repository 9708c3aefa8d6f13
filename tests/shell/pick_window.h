#pragma once
// A bare window carrying the multi-column drop-downs that the pick-list
// loaders, the favourite preselection and the filter builders look for by name.
#include "platform/ui/multi_column_combo.h"
#include "shell/ui/pick_lists.h"

#include <QStringList>
#include <QWidget>

namespace zt::test {

class PickWindow : public QWidget
{
public:
    PickWindow()
    {
        for (int n = 0; n <= 4; ++n)
            add(ControlElementName(kGroupCombo, n));
        for (const QString &name : {kFacilityCombo, kPayCodeCombo, kInvCodeCombo, kChkCatCombo})
            for (int n = 0; n <= 1; ++n)
                add(ControlElementName(name, n));
        for (const QString &name : {kTranDescCombo, kCountryCombo, kStateCombo, kLSCCombo})
            add(name);
    }

    ui::MultiColumnCombo &combo(const QString &name, int element = -1) { return PickList(*this, name, element); }

    // Every row's text, in order.
    QStringList rows(const QString &name, int element = -1)
    {
        ui::MultiColumnCombo &c = combo(name, element);
        QStringList texts;
        for (int i = 0; i < c.listCount(); ++i)
            texts << c.list(i);
        return texts;
    }

private:
    void add(const QString &name)
    {
        auto *c = new ui::MultiColumnCombo(this);
        c->setObjectName(name);
    }
};

} // namespace zt::test
