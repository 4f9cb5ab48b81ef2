// SPDX-License-Identifier: MIT
#pragma once
// What a text box makes of a typed or pasted text that the data files cannot hold as it is: each
// character code page 1252 lacks ("日本", "😀") shows as "?" where it went in, so the user sees
// at once what the file will hold, and nothing vanishes without a sign.
#include <QString>
#include <QStringView>

// Every character 1252 lacks as one "?" (a character outside the basic plane, two UTF-16 units,
// is one "?" too); the rest unchanged.
QString WithQuestionMarks(QStringView text);
