/*
 * Turns the Meet window's rows into one kept string and back, and labels the copy line with them.
 * Reading splits the string into entries and each entry into a city and its fields; writing
 * appends fields to the entries Places::savedText gives. Names pass through safeName on reading
 * too, so a kept text edited by hand obeys the same limits as a typed one.
 */
#include "meetingrows.h"

#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace MeetingRows {

namespace {

constexpr QChar fieldSeparator = u';';
const QString nameField = u"name="_s;
const QString hoursField = u"hours="_s;

bool leftOut(QChar c)
{
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

} // namespace

QList<Row> savedRows(const QString &savedText, const Places::Place &savedLocation)
{
    if (savedText.isEmpty())
        return {{savedLocation, {}, WorkingHours::standardHours}};
    QList<Row> rows;
    for (const QString &entry : savedText.split(Places::savedSeparator)) {
        const QStringList fields = entry.split(fieldSeparator);
        const QString &city = fields.constFirst();
        // The saved location's own place is taken as given, before Places::named is asked for a
        // city of that name.
        const auto place =
            city == savedLocation.name ? std::optional(savedLocation) : Places::named(city);
        // One unknown city discards the rows already read as well, not just its own entry.
        if (!place)
            return {{savedLocation, {}, WorkingHours::standardHours}};
        Row row{*place, {}, WorkingHours::standardHours};
        // Fields may come in either order; one with another prefix is ignored, and hours that
        // cannot be read leave the standard ones.
        for (const QString &field : fields.sliced(1)) {
            if (field.startsWith(nameField))
                row.name =
                    safeName(QUrl::fromPercentEncoding(field.sliced(nameField.size()).toLatin1()));
            else if (field.startsWith(hoursField))
                row.hours = WorkingHours::readHours(field.sliced(hoursField.size()))
                                .value_or(WorkingHours::standardHours);
        }
        // Only the place is compared, so a repeated city is dropped even when its name or hours
        // differ.
        const bool known = std::any_of(rows.cbegin(), rows.cend(),
                                       [&](const Row &other) { return other.place == row.place; });
        if (!known)
            rows.append(row);
    }
    return rows;
}

QString savedText(const QList<Row> &rows)
{
    // Entry i must belong to row i, since the fields are added by position.
    const QStringList cities = Places::savedText(placesOf(rows)).split(Places::savedSeparator);
    QStringList entries;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QString entry = cities.value(i);
        if (!rows[i].name.isEmpty())
            entry += fieldSeparator + nameField +
                     QString::fromLatin1(QUrl::toPercentEncoding(rows[i].name));
        if (rows[i].hours != WorkingHours::standardHours)
            entry += fieldSeparator + hoursField + WorkingHours::hoursText(rows[i].hours);
        entries.append(entry);
    }
    return entries.join(Places::savedSeparator);
}

QList<Places::Place> placesOf(const QList<Row> &rows)
{
    QList<Places::Place> places;
    places.reserve(rows.size());
    for (const Row &row : rows)
        places.append(row.place);
    return places;
}

QString safeName(QStringView typed)
{
    QString name;
    for (const QChar c : typed) {
        if (c.isSpace() || leftOut(c)) {
            // A run of spaces and left-out characters becomes one space, and none at the start:
            // "A\t\nB" gives "A B".
            if (!name.isEmpty() && !name.endsWith(u' '))
                name += u' ';
        } else {
            name += c;
        }
    }
    // The second trim is for a cut that falls just after a space.
    return name.trimmed().left(longestName).trimmed();
}

QString labelOf(const Row &row)
{
    return row.name.isEmpty() ? row.place.name : row.name + u" ("_s + row.place.name + u')';
}

QString copyLine(MeetPlan::Plan plan, const QList<Row> &rows)
{
    // The plan is a copy, so the caller's keeps its city names.
    for (qsizetype i = 0; i < plan.rows.size() && i < rows.size(); ++i)
        plan.rows[i].place.name = labelOf(rows[i]);
    return MeetPlan::copyLine(plan);
}

} // namespace MeetingRows
