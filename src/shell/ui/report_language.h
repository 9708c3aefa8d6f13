#pragma once
// The report language of the open club database (gLanguage): the report work
// database's word and phrase rows, from which every layout takes its
// captions, and the translation rows that screens and plain reports read
// (gWordsRS, gPhrasesRS), both brought to the chosen language; and the
// reader of single words that the shell's lookups use.

namespace zt {

// Rewrites the report work database's word and phrase rows when they hold
// another language than gLanguage ("English" when empty; a language the
// translation database lacks gives its first row), and leaves gWordsRS and
// gPhrasesRS on the same language's rows. Run after the club settings load
// and after the language is changed. False when the report work database or
// the translation database is not open, or when an update gave up (after
// its message).
bool ApplyReportLanguage();

// Installs gReportWordReader over the current word row (gWordsRS): a word
// reads as the row's column of that name, empty when absent or Null.
void InstallReportWordReader();

} // namespace zt
