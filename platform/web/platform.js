// The browser side of the platform services, bundled ahead of the game's script: the
// parts written in the page's own language (regular expressions and DOM walks), called
// from platform/web/*.cpp.
Module.cricketPlatform = (function() {
  var letter = /\p{L}/u, lowerOrTitle = /[\p{Ll}\p{Lt}]/u, alnum = /[\p{L}\p{N}]/u;

  function validLocale(name) {
    if (!name) return undefined;
    try { Intl.getCanonicalLocales(name); return name; } catch (e) { return undefined; }
  }

  // In each word the first letter upper case and the rest lower case, unless the word is
  // written wholly in capitals; runs of white space are kept as they are.
  function titleCase(text, localeName) {
    var locale = validLocale(localeName);
    function titleWord(word) {
      var chars = Array.from(word), anyLetter = false, capitals = true;
      chars.forEach(function(c) {
        if (letter.test(c)) { anyLetter = true; if (lowerOrTitle.test(c)) capitals = false; }
      });
      if (anyLetter && capitals) return word;
      var first = 0;
      while (first < chars.length && !alnum.test(chars[first])) ++first;
      if (first >= chars.length || !letter.test(chars[first])) return word.toLocaleLowerCase(locale);
      return chars.slice(0, first).join("") + chars[first].toLocaleUpperCase(locale) +
             chars.slice(first + 1).join("").toLocaleLowerCase(locale);
    }
    return text.split(/(\s+)/u).map(function(run) {
      return run === "" || /^\s+$/u.test(run) ? run : titleWord(run);
    }).join("");
  }

  function lowerCase(text, localeName) { return text.toLocaleLowerCase(validLocale(localeName)); }

  // Letters and accents count, case does not.
  function compareIgnoreCase(a, b, localeName) {
    var r = new Intl.Collator(validLocale(localeName), {sensitivity: "accent"}).compare(a, b);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
  }

  // Parses with DOMParser; with a path, the selected elements as one flat list of
  // [name, whole text, parent's index] (parents first, children in document order).
  function xml(source, path) {
    var doc = new DOMParser().parseFromString(source, "application/xml");
    var failure = doc.getElementsByTagName("parsererror")[0];
    if (failure || !doc.documentElement) {
      var message = failure ? failure.textContent : "no root element";
      var at = /line (\d+) at column (\d+)/.exec(message);
      return {error: message.replace(/\s+/g, " ").trim(), line: at ? +at[1] : 1, column: at ? +at[2] : 1};
    }
    if (path === null) return {ok: true};
    var found;
    try {
      found = doc.evaluate(path, doc, null, XPathResult.ORDERED_NODE_SNAPSHOT_TYPE, null);
    } catch (e) {
      return {badPath: String(e && e.message || e)};
    }
    var flat = [];
    for (var i = 0; i < found.snapshotLength; ++i) {
      var root = found.snapshotItem(i);
      if (root.nodeType !== 1) continue;
      var stack = [[root, -1]];
      while (stack.length) {
        var top = stack.pop(), node = top[0], index = flat.length;
        flat.push([node.nodeName, node.textContent, top[1]]);
        for (var c = node.lastElementChild; c; c = c.previousElementSibling) stack.push([c, index]);
      }
    }
    return {rows: flat};
  }

  return {titleCase: titleCase, lowerCase: lowerCase, compareIgnoreCase: compareIgnoreCase, xml: xml};
})();
