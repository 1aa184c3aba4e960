<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- English for the standard texts Qt shows in the editor where Qt's own words
     spell differently from the editor's English: colour, as everywhere else. -->
<TS version="2.1" language="en_GB">
<context>
    <name>QColorDialog</name>
    <message>
        <source>&amp;Basic colors</source>
        <translation>&amp;Basic colours</translation>
    </message>
    <message>
        <source>&amp;Custom colors</source>
        <translation>&amp;Custom colours</translation>
    </message>
    <message>
        <source>&amp;Add to Custom Colors</source>
        <translation>&amp;Add to Custom Colours</translation>
    </message>
    <message>
        <source>&amp;Pick Screen Color</source>
        <translation>&amp;Pick Screen Colour</translation>
    </message>
    <message>
        <source>Select Color</source>
        <translation>Select Colour</translation>
    </message>
</context>
</TS>
