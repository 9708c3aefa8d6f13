#pragma once
// The choices of a report window that decide which athletes and accounts a
// report takes and in which order. Each report window fills one of these
// from its controls; the builders read nothing else of the window.
#include <array>
#include <QDate>
#include <QString>

namespace zt::reports {

struct ReportFilter
{
    // Group, subgroup, SX group and SX subgroup codes; empty: no filter.
    std::array<QString, 4> groups;
    QString schoolYear;      // class_year; empty: no filter
    QString accountFacility; // family.facility_abbr; empty: no filter
    QString athleteFacility; // athletezt.facility_abbr; empty: no filter
    QString lowAge, highAge; // as typed
    QDate asOf;              // the date ages count on (the shared as-of date when invalid)
    enum Status {
        ActiveOnly = 0,
        InactiveOnly = 1,
        ActiveAndInactive = 2
    };
    Status athleteStatus = ActiveOnly;
    Status accountStatus = ActiveOnly;
    enum Sex {
        Male = 0,
        Female = 1,
        BothSexes = 2
    };
    Sex sex = BothSexes;
    // The athlete order: 0 name, 2 age descending, 3 age ascending, 4 athlete ID number.
    int sort = 0;
    int batch = 0; // registration batch number (batch mode only)
};

} // namespace zt::reports
