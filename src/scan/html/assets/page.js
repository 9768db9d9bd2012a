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

  // The percentage of numerator / denominator with one decimal, rounded half up in integers
  // as the page's own cells are.
  function percent(numerator, denominator) {
    if (denominator === 0) {
      return "\u2013";
    }
    var scaled = numerator * 1000, tenths = Math.floor(scaled / denominator);
    if (2 * (scaled - tenths * denominator) >= denominator) {
      tenths++;
    }
    return grouped(Math.floor(tenths / 10)) + "." + (tenths % 10) + "%";
  }

  // A table whose rows come as data (a script block of type application/json): only the rows in
  // sight of its scrolling box are drawn, between two spacers that stand for the others, so
  // that sorting or filtering a hundred thousand rows touches a few dozen elements.
  function dataTable(table, source) {
    var data = JSON.parse(source.textContent);
    var rows = data.rows, roots = data.roots;
    var headers = table.tHead.rows[0].cells;
    var body = table.tBodies[0], box = table.parentNode;
    var columns = [];
    for (var h = 0; h < headers.length; h++) {
      var key = headers[h].getAttribute("data-key");
      columns.push({ key: key, number: headers[h].getAttribute("data-type") === "number",
                     path: key === "path" || key === "duplicate_of",
                     status: key === "status" });
    }
    var order = [];
    for (var i = 0; i < rows.length; i++) {
      order.push(i);
    }
    var view = order, lowered = null, rowHeight = 0, drawnFrom = -1, drawnTo = -1;
    var overscan = 20;
    table.dataRows = rows;

    function wholePath(row) {
      if (typeof row[0] !== "number") {
        return row[0];
      }
      var root = roots[row[0]];
      return root.charAt(root.length - 1) === "/" ? root + row[1] : root + "/" + row[1];
    }
    function pathCell(td, shown, whole) {
      td.className = "path";
      td.title = whole;
      var cut = document.createElement("span"), slash = shown.lastIndexOf("/");
      cut.className = "cut";
      if (slash >= 0) {
        var dir = document.createElement("span");
        dir.className = "dir";
        dir.textContent = shown.slice(0, slash + 1);
        cut.appendChild(dir);
      }
      var name = document.createElement("span");
      name.className = "name";
      name.textContent = shown.slice(slash + 1);
      cut.appendChild(name);
      td.appendChild(cut);
    }
    function drawRow(index) {
      var row = rows[index], tr = document.createElement("tr");
      tr.setAttribute("data-path", row[1]);
      for (var c = 0; c < columns.length; c++) {
        var column = columns[c], value = row[c + 1], td = document.createElement("td");
        if (column.number) {
          td.className = "n";
          if (typeof value === "number") {
            td.textContent = grouped(value);
          } else {
            td.textContent = percent(value[0], value[1]);
          }
        } else if (column.path && value !== "") {
          pathCell(td, value, column.key === "path" ? wholePath(row) : value);
        } else if (column.status) {
          var badge = document.createElement("span");
          badge.className = "status " + value;
          badge.textContent = value;
          td.appendChild(badge);
        } else {
          td.textContent = value;
        }
        tr.appendChild(td);
      }
      return tr;
    }
    function spacer(height) {
      var tr = document.createElement("tr"), td = document.createElement("td");
      tr.className = "spacer";
      tr.setAttribute("aria-hidden", "true");
      td.colSpan = columns.length;
      td.style.height = height + "px";
      tr.appendChild(td);
      return tr;
    }
    function draw(force) {
      if (rowHeight === 0 && view.length > 0) {
        body.textContent = "";
        body.appendChild(drawRow(view[0]));
        rowHeight = body.rows[0].getBoundingClientRect().height || 24;
      }
      var first = rowHeight > 0 ? Math.floor(box.scrollTop / rowHeight) : 0;
      var count = rowHeight > 0 ? Math.ceil(box.clientHeight / rowHeight) : 0;
      var from = Math.max(0, first - overscan);
      var to = Math.min(view.length, first + count + overscan);
      if (!force && from === drawnFrom && to === drawnTo) {
        return;
      }
      var fragment = document.createDocumentFragment();
      fragment.appendChild(spacer(from * rowHeight));
      for (var v = from; v < to; v++) {
        fragment.appendChild(drawRow(view[v]));
      }
      fragment.appendChild(spacer((view.length - to) * rowHeight));
      body.textContent = "";
      body.appendChild(fragment);
      drawnFrom = from;
      drawnTo = to;
    }
    var pending = false;
    box.addEventListener("scroll", function () {
      if (!pending) {
        pending = true;
        window.requestAnimationFrame(function () { pending = false; draw(false); });
      }
    });
    window.addEventListener("resize", function () { draw(true); });

    var input = document.querySelector("input[type=search][aria-controls='" + table.id + "']");
    var output = input && input.id ? document.querySelector("output[for='" + input.id + "']")
                                   : null;
    var noun = output ? output.getAttribute("data-noun") || "" : "";
    function filter() {
      var query = input ? input.value.toLowerCase() : "";
      if (query === "") {
        view = order;
      } else {
        if (lowered === null) {
          lowered = [];
          for (var i = 0; i < rows.length; i++) {
            lowered.push(String(rows[i][1]).toLowerCase());
          }
        }
        view = [];
        for (var j = 0; j < order.length; j++) {
          if (lowered[order[j]].indexOf(query) >= 0) {
            view.push(order[j]);
          }
        }
      }
      table.dataView = view;
      if (output) {
        output.textContent = grouped(view.length) + " of " + grouped(rows.length) + " " + noun;
        output.setAttribute("data-value", String(view.length));
      }
      box.scrollTop = 0;
      draw(true);
    }
    function sortBy(th) {
      var column = th.cellIndex, number = columns[column].number;
      var current = th.getAttribute("aria-sort");
      var descending = current ? current === "ascending" : number;
      var keys = new Array(rows.length);
      for (var i = 0; i < rows.length; i++) {
        var value = rows[i][column + 1];
        keys[i] = !number ? value : typeof value === "number" ? value
                : value[1] === 0 ? -1 : value[0] / value[1];
      }
      var sign = descending ? -1 : 1;
      // The sort is stable: rows of equal keys keep the order they were in.
      order.sort(number ? function (a, b) { return sign * (keys[a] - keys[b]); }
                        : function (a, b) { return sign * compareText(keys[a], keys[b]); });
      for (var k = 0; k < headers.length; k++) {
        headers[k].removeAttribute("aria-sort");
      }
      th.setAttribute("aria-sort", descending ? "descending" : "ascending");
      filter();
    }
    for (var b = 0; b < headers.length; b++) {
      (function (th) {
        var button = th.querySelector("button");
        if (button) {
          button.addEventListener("click", function () { sortBy(th); });
        }
      })(headers[b]);
    }
    if (input) {
      input.addEventListener("input", filter);
      input.hidden = false;
    }
    filter();
  }

  var sources = document.querySelectorAll("script[type='application/json'][data-table]");
  for (var s = 0; s < sources.length; s++) {
    var dataSource = document.getElementById(sources[s].getAttribute("data-table"));
    if (dataSource) {
      dataTable(dataSource, sources[s]);
    }
  }

  var tables = document.querySelectorAll("table.sortable");
  for (var t = 0; t < tables.length; t++) {
    (function (table) {
      if (!table.tHead || !table.tBodies[0] || table.dataRows) {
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
      if (!table || !table.tBodies[0] || table.dataRows) {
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
            var path = row.getAttribute("data-path"), name = row.getAttribute("data-name");
            row.filterKey = (name !== null ? name + "\n" + (path || "")
                             : path !== null ? path : row.cells[0].textContent).toLowerCase();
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
