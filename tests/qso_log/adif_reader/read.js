// SPDX-License-Identifier: GPL-2.0-or-later
// Reads ADIF from standard input with adif-parser-ts and prints what that reader found: the
// header's fields, then each record's, one NAME=value line each (names upper case, in the
// order read), a line "--" before every record.
const { AdifParser } = require('adif-parser-ts');
const text = require('fs').readFileSync(0, 'latin1');
const parsed = AdifParser.parseAdi(text);
const lines = [];
const fields = (block) => {
    for (const [name, value] of Object.entries(block)) lines.push(`${name.toUpperCase()}=${value}`);
};
fields(parsed.header || {});
for (const record of parsed.records || []) {
    lines.push('--');
    fields(record);
}
process.stdout.write(lines.join('\n') + '\n');
