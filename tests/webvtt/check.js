// Checks WebVTT files with the W3C's parser (w3c/webvtt.js), strictly:
// every error it reports, in the cue texts too, fails the file. Prints
// the number of cues of each file, one a line; exits 1 when a file fails.
"use strict";
const fs = require("fs");
const { WebVTTParser } = require("webvtt-parser");

const entities = require("webvtt-parser/html-entities.json");
let failed = false;
for (const file of process.argv.slice(2)) {
  const bytes = fs.readFileSync(file);
  const text = new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  if (text.startsWith("\ufeff")) {
    console.error(`${file}: starts with a byte-order mark`);
    failed = true;
  }
  const tree = new WebVTTParser(entities).parse(text);
  for (const error of tree.errors) {
    console.error(`${file}:${error.line}:${error.col || 0}: ${error.message}`);
    failed = true;
  }
  console.log(tree.cues.length);
}
process.exit(failed ? 1 : 0);
