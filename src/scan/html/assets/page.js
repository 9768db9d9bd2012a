(function () {
  "use strict";
  document.documentElement.className += " js";

  // Code point order: UTF-16 puts U+10000 and above (surrogates) below U+E000..U+FFFF.
  function codeUnitRank(unit) {
    return unit < 0xD800 ? unit : unit >= 0xE000 ? unit - 0x800 : unit + 0x2000;
  }
  function compareText(a, b) {
    var n = Math.min(a.length, b.length);
    for (var i = 0; i < n; i++) {
      var x = a.charCodeAt(i), y = b.charCodeAt(i);
      if (x !== y) {
        return codeUnitRank(x) < codeUnitRank(y) ? -1 : 1;
      }
    }
    return a.length - b.length;
  }
  // Decimals as data-v writes them, exact at any size: a longer whole part is larger, and
  // equal lengths compare digit by digit. Empty (no value) comes below every number.
  function compareMagnitude(a, b) {
    var pa = a.indexOf("."), pb = b.indexOf(".");
    var la = pa < 0 ? a.length : pa, lb = pb < 0 ? b.length : pb;
    if (la !== lb) {
      return la < lb ? -1 : 1;
    }
    return a < b ? -1 : a > b ? 1 : 0;
  }
  function compareNumber(a, b) {
    if (a === b) {
      return 0;
    }
    if (a === "" || b === "") {
      return a === "" ? -1 : 1;
    }
    var na = a.charAt(0) === "-", nb = b.charAt(0) === "-";
    if (na !== nb) {
      return na ? -1 : 1;
    }
    return na ? compareMagnitude(b.slice(1), a.slice(1)) : compareMagnitude(a, b);
  }
  function grouped(n) {
    return String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ",");
  }

  function sortTable(table, headers, th) {
    var column = th.cellIndex;
    var number = th.getAttribute("data-type") === "number";
    var current = th.getAttribute("aria-sort");
    var descending = current ? current === "ascending" : number;
    var body = table.tBodies[0];
    var items = [];
    for (var i = 0; i < body.rows.length; i++) {
      var row = body.rows[i], cell = row.cells[column];
      var key = !cell ? "" : cell.hasAttribute("data-v") ? cell.getAttribute("data-v")
                                                         : cell.textContent;
      items.push({ row: row, key: key });
    }
    var compare = number ? compareNumber : compareText;
    items.sort(function (p, q) {
      var order = compare(p.key, q.key);
      return descending ? -order : order;
    });
    // Moved while the body is out of the document, where a move costs no style or layout.
    var parent = body.parentNode, next = body.nextSibling;
    parent.removeChild(body);
    for (var j = 0; j < items.length; j++) {
      body.appendChild(items[j].row);
    }
    parent.insertBefore(body, next);
    for (var k = 0; k < headers.length; k++) {
      headers[k].removeAttribute("aria-sort");
    }
    th.setAttribute("aria-sort", descending ? "descending" : "ascending");
  }

  var tables = document.querySelectorAll("table.sortable");
  for (var t = 0; t < tables.length; t++) {
    (function (table) {
      if (!table.tHead || !table.tBodies[0]) {
        return;
      }
      var headers = table.tHead.rows[0].cells;
      for (var h = 0; h < headers.length; h++) {
        (function (th) {
          var button = th.querySelector("button");
          if (button) {
            button.addEventListener("click", function () { sortTable(table, headers, th); });
          }
        })(headers[h]);
      }
    })(tables[t]);
  }

  var filters = document.querySelectorAll("input[type=search][aria-controls]");
  for (var f = 0; f < filters.length; f++) {
    (function (input) {
      var table = document.getElementById(input.getAttribute("aria-controls"));
      if (!table || !table.tBodies[0]) {
        return;
      }
      var body = table.tBodies[0];
      var output = input.id ? document.querySelector("output[for='" + input.id + "']") : null;
      var noun = output ? output.getAttribute("data-noun") || "" : "";
      function apply() {
        var query = input.value.toLowerCase(), shown = 0, rows = body.rows;
        for (var i = 0; i < rows.length; i++) {
          var row = rows[i];
          if (row.filterKey === undefined) {
            var path = row.getAttribute("data-path");
            row.filterKey = (path !== null ? path : row.cells[0].textContent).toLowerCase();
          }
          var hide = query !== "" && row.filterKey.indexOf(query) < 0;
          if (row.hidden !== hide) {
            row.hidden = hide;
          }
          if (!hide) {
            shown++;
          }
        }
        if (output) {
          output.textContent = grouped(shown) + " of " + grouped(rows.length) + " " + noun;
          output.setAttribute("data-value", String(shown));
        }
      }
      input.addEventListener("input", apply);
      input.hidden = false;
      if (input.value !== "") {
        apply();
      }
    })(filters[f]);
  }
})();
