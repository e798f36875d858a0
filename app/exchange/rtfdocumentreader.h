#pragma once

#include <QByteArray>
#include <QStringList>

class QTextDocument;

// Our RTF reader: fills a text document with the text of an RTF file, one block per paragraph,
// with bold, italic and underline as character formats.
//
// It follows groups and their formatting (\b, \i, \ul with their off forms \b0, \i0, \ul0 and
// \ulnone, and \plain); \par starts a paragraph, \line breaks the line, \tab is a tab; \'hh is a
// byte in the code page named by \ansicpg (Windows-1252 when none); \uN is a UTF-16 code unit
// (negative values count from 65536) followed by \ucN fallback characters that are dropped.
// \binN data, "{\*...}" destinations and the font, colour, style, information and picture tables
// are left out, and so are zero characters. Reading ends when the outermost group closes. Groups
// nested deeper than MaxGroupDepth keep the formatting of the deepest group kept: their text is
// read, their own formatting is not.
class RtfDocumentReader
{
public:
    static constexpr int MaxGroupDepth = 1000;

    // Replaces the document's content with the text of `rtf`; false (and the document left
    // empty) when `rtf` does not open with "{\rtf". What reading left out or could not keep is
    // put into notes, in words for the user.
    static bool read(const QByteArray &rtf, QTextDocument *document, QStringList *notes = nullptr);
};
