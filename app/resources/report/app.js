/* The report page: derives its state from the variables of data.js, shows the report's sections
 * as the options choose them, and builds the report's Word document on request. */
(function () {
    'use strict';

    var COLOURS = ['#0069b7', '#b1c901', '#424242', '#ff9c00', '#00c3b7', '#3fc00d', '#e60081',
        '#a2a2a2', '#ab016c', '#1abee3', '#b68407', '#e541b4', '#b115be', '#133b5e', '#c00000',
        '#987677', '#5c9805', '#db0000', '#705655', '#f8d300', '#60507f', '#a3b9c7', '#c9bdb1',
        '#922635', '#016f94'];

    function colourAt(index) {
        return COLOURS[((index % COLOURS.length) + COLOURS.length) % COLOURS.length];
    }

    function isMissing(value) {
        return value === undefined || value === null || value === '';
    }

    function isNumeric(value) {
        if (typeof value === 'number')
            return isFinite(value);
        return typeof value === 'string' && value.trim() !== '' && isFinite(Number(value));
    }

    // Texts without regard to case, numbers as numbers; missing values after the others
    // (before them when reversed, which the caller does by reversing the whole result).
    function compareValues(a, b) {
        var aMissing = isMissing(a);
        var bMissing = isMissing(b);
        if (aMissing || bMissing)
            return aMissing === bMissing ? 0 : (aMissing ? 1 : -1);
        if (isNumeric(a) && isNumeric(b))
            return Number(a) - Number(b);
        var x = String(a).toLowerCase();
        var y = String(b).toLowerCase();
        return x < y ? -1 : (x > y ? 1 : 0);
    }

    function sortedBy(list, key, descending) {
        var copy = list.slice();
        copy.sort(function (a, b) {
            var order = compareValues(key(a), key(b));
            return descending ? -order : order;
        });
        return copy;
    }

    function timeValue(timestamp) {
        if (isMissing(timestamp))
            return null;
        var time = Date.parse(timestamp);
        return isNaN(time) ? timestamp : time;
    }

    function quoteSortKey(order) {
        switch (order) {
        case 'sourceTitle':
            return function (quote) { return quote.source ? quote.source.title : null; };
        case 'position':
            return function (quote) { return quote.start; };
        case 'time':
            return function (quote) { return timeValue(quote.timestamp); };
        default:
            return null;
        }
    }

    function sortQuotes(quotes, order, reverse) {
        var key = quoteSortKey(order);
        var result = key ? sortedBy(quotes, key, false) : quotes.slice();
        return reverse ? result.reverse() : result;
    }

    function indexBy(list, field) {
        var map = {};
        (list || []).forEach(function (entry) {
            if (!(entry[field] in map))
                map[entry[field]] = entry;
        });
        return map;
    }

    // The quoted text of a quote's markup. DOMParser builds an inert document: nothing of it
    // runs and nothing is loaded.
    function plainText(html) {
        if (isMissing(html))
            return '';
        var parsed = new DOMParser().parseFromString(String(html), 'text/html');
        return parsed.body ? parsed.body.textContent : '';
    }

    function fullDate(timestamp) {
        if (isMissing(timestamp))
            return '';
        var date = new Date(timestamp);
        return isNaN(date.getTime()) ? String(timestamp) : date.toString();
    }

    angular.module('app', ['ngSanitize']).config(['$compileProvider', function ($compileProvider) {
        // The page uses element and attribute directives only: the compiler skips looking for
        // the others on each of the many cloned quotes.
        $compileProvider.commentDirectivesEnabled(false);
        $compileProvider.cssClassDirectivesEnabled(false);
    }]).controller('AppController', ['$scope', function ($scope) {
        var data = {
            generateHierarchyViews: window.generateHierarchyViews,
            generateOverlapViews: window.generateOverlapViews,
            motifs: window.motifs || [],
            sources: window.sources || [],
            criteria: window.criteria || [],
            metadataKeys: window.metadataKeys || [],
            highlightsCoverageByAuthor: window.highlightsCoverageByAuthor || [],
            highlightsCoverageByMotif: window.highlightsCoverageByMotif || [],
            highlightsCoverageByMotifAndAuthor: window.highlightsCoverageByMotifAndAuthor || [],
            questions: window.questions || [],
            motifsWithOverlaps: window.motifsWithOverlaps || [],
            motifsWithHierarchy: window.motifsWithHierarchy || [],
            textSortedByCode: window.textSortedByCode || [],
            textSortedBySource: window.textSortedBySource || [],
            textSortedByQuestion: window.textSortedByQuestion || [],
            textSortedByCodeSummary: window.textSortedByCodeSummary || [],
            memosSortedBySource: window.memosSortedBySource || []
        };

        $scope.generateHierarchyViews = !!data.generateHierarchyViews;
        $scope.generateOverlapViews = !!data.generateOverlapViews;
        $scope.reportTimestamp = window.reportTimestamp;
        $scope.reportAuthor = window.reportAuthor;
        $scope.reportFile = window.reportFile;
        $scope.criteria = data.criteria;
        $scope.questions = data.questions;
        $scope.sources = data.sources;
        $scope.colourAt = colourAt;

        // Metadata keys.
        data.metadataKeys.forEach(function (key) { key.includeInQuotes = false; });
        $scope.metadataKeys = data.metadataKeys;

        // Motifs in three levels: each top-level motif followed by its children, each child by
        // its own children. Motifs that this walk does not reach are left out.
        var overlapIds = {};
        data.motifsWithOverlaps.forEach(function (id) { overlapIds[id] = true; });
        var hierarchyIds = {};
        data.motifsWithHierarchy.forEach(function (id) { hierarchyIds[id] = true; });
        var motifList = [];
        var quotesByMotif = {};
        data.textSortedByCode.forEach(function (group) {
            if (!(group.motifId in quotesByMotif))
                quotesByMotif[group.motifId] = (group.quotes || []).length;
        });
        function childrenOf(id) {
            return data.motifs.filter(function (motif) { return motif.parentMotifId === id; });
        }
        function addMotif(motif, level, ancestors) {
            motif.level = level;
            motif.hierarchySelected = true;
            motif.overlapSelected = true;
            motif.parentTitle = ancestors.length > 0 ? ancestors[ancestors.length - 1].title : '';
            motif.grandparentTitle = ancestors.length > 1 ? ancestors[ancestors.length - 2].title : '';
            motif.hierarchicalTitle = ancestors.map(function (a) { return a.title; })
                .concat([motif.title]).join('::__::');
            motif.hasOverlaps = !!overlapIds[motif.motifId];
            motif.hasHierarchy = level === 0 && !!hierarchyIds[motif.motifId];
            motif.quoteCount = quotesByMotif[motif.motifId] || 0;
            motifList.push(motif);
        }
        data.motifs.forEach(function (top) {
            if (top.parentMotifId !== -1)
                return;
            addMotif(top, 0, []);
            childrenOf(top.motifId).forEach(function (child) {
                addMotif(child, 1, [top]);
                childrenOf(child.motifId).forEach(function (grandchild) {
                    addMotif(grandchild, 2, [top, child]);
                });
            });
        });
        $scope.motifList = motifList;
        var motifById = indexBy(motifList, 'motifId');

        // Sources: per key id the first listed value (for sorting) and all values joined,
        // the later listed first.
        data.sources.forEach(function (source) {
            source.lastValue = {};
            source.joinedValues = {};
            var metadata = source.metadata || [];
            for (var i = metadata.length - 1; i >= 0; --i) {
                var keyId = String(metadata[i].keyId);
                source.lastValue[keyId] = metadata[i].value;
                source.joinedValues[keyId] = keyId in source.joinedValues
                    ? source.joinedValues[keyId] + ', ' + metadata[i].value
                    : String(metadata[i].value);
            }
        });
        var sourceById = indexBy(data.sources, 'sourceId');

        // Authors.
        $scope.highlightsCoverageByAuthor = data.highlightsCoverageByAuthor;

        // Text by code.
        var totalCodes = 0;
        data.textSortedByCode.forEach(function (group) {
            var quotes = group.quotes || [];
            group.count = quotes.length;
            group.globalPercentage = 0;
            group.sourcePercentage = 0;
            quotes.forEach(function (quote) {
                group.globalPercentage += Number(quote.global_percentage) || 0;
                group.sourcePercentage += Number(quote.source_percentage) || 0;
                quote.source = sourceById[quote.sourceId];
            });
            totalCodes += quotes.length;
        });
        $scope.totalCodes = totalCodes;

        // Text by source.
        data.textSortedBySource.forEach(function (group) {
            group.source = sourceById[group.sourceId];
            (group.quotes || []).forEach(function (quote) {
                quote.motif = motifById[quote.motifId];
            });
        });

        // Text by question.
        data.textSortedByQuestion.forEach(function (group) {
            (group.quotes || []).forEach(function (quote) {
                quote.source = sourceById[quote.sourceId];
                quote.motif = motifById[quote.motifId];
            });
        });

        // Memos.
        data.memosSortedBySource.forEach(function (group) {
            group.source = sourceById[group.sourceId];
        });

        // Motif links of the coverage entries, the text groups and the summary.
        [data.highlightsCoverageByMotif, data.highlightsCoverageByMotifAndAuthor,
            data.textSortedByCode, data.textSortedByCodeSummary].forEach(function (list) {
            list.forEach(function (entry) {
                if ('motifId' in entry)
                    entry.motif = motifById[entry.motifId];
            });
        });
        $scope.highlightsCoverageByMotifAndAuthor = data.highlightsCoverageByMotifAndAuthor;

        // Options.
        $scope.options = {
            reportInfo: true, sourcesSummary: true, motifsSummary: true, propertiesSummary: true,
            canvasViews: true, memos: true, authorsSummary: false, hierarchyViews: false,
            overlapViews: false
        };
        $scope.canvas = {
            codingNumbers: true, primary: true, titleAscending: false, titleDescending: false,
            timeAscending: false, timeDescending: false
        };
        $scope.canvasViewList = [
            { option: 'primary', label: 'Primary Canvas', heading: 'Motifs Canvas - Primary',
                image: 'main_canvas_default' },
            { option: 'titleAscending', label: 'By Title - Ascending',
                heading: 'Motifs Canvas - By Title (Ascending)', image: 'main_canvas_alpha_asc' },
            { option: 'titleDescending', label: 'By Title - Descending',
                heading: 'Motifs Canvas - By Title (Descending)', image: 'main_canvas_alpha_desc' },
            { option: 'timeAscending', label: 'By Time - Ascending',
                heading: 'Motifs Canvas - By Time (Ascending)', image: 'main_canvas_time_asc' },
            { option: 'timeDescending', label: 'By Time - Descending',
                heading: 'Motifs Canvas - By Time (Descending)', image: 'main_canvas_time_desc' }
        ];
        $scope.hierarchy = { codingNumbers: true };
        $scope.overlap = { codingNumbers: true };
        $scope.quotes = {
            byTheme: true, codeOrder: 'default', themeQuoteOrder: 'default',
            bySource: false, sourceKey: '', sourceReverse: false,
            byQuestion: false, questionQuoteOrder: 'default', questionReverse: false
        };
        $scope.style = {
            codedBy: false, theme: false, coverage: false, highlightId: false, properties: false,
            highlight: 1
        };
        $scope.panels = {
            sections: true, canvas: false, hierarchy: false, overlap: false, quotes: true,
            style: true
        };
        $scope.codeOrders = [
            { value: 'default', label: 'Default' }, { value: 'title', label: 'Motif Title' },
            { value: 'coverage', label: 'Coverage' }, { value: 'count', label: 'Quotes Count' }
        ];
        $scope.quoteOrders = [
            { value: 'default', label: 'Default' }, { value: 'sourceTitle', label: 'Source Title' },
            { value: 'position', label: 'Position in Source' },
            { value: 'time', label: 'Date and Time' }
        ];
        $scope.sourceOrders = [{ value: '', label: 'Default - No Sort' }].concat(
            data.metadataKeys.map(function (key) {
                return { value: String(key.keyId), label: key.key };
            }));
        $scope.highlightStyles = [
            { value: 1, label: 'Coloured stripe beside quote' },
            { value: 2, label: 'Highlight quoted text' },
            { value: 3, label: 'Colour quoted text' }
        ];

        // Sorted views of the text sections, recomputed when their options change.
        $scope.$watchGroup(['quotes.codeOrder', 'quotes.themeQuoteOrder'], function () {
            var groups;
            switch ($scope.quotes.codeOrder) {
            case 'title':
                groups = sortedBy(data.textSortedByCode, function (group) {
                    return group.motif ? group.motif.hierarchicalTitle : null;
                }, false);
                break;
            case 'coverage':
                groups = sortedBy(data.textSortedByCode, function (group) {
                    return group.globalPercentage;
                }, true);
                break;
            case 'count':
                groups = sortedBy(data.textSortedByCode, function (group) { return group.count; },
                    true);
                break;
            default:
                groups = data.textSortedByCode.slice();
            }
            groups.forEach(function (group) {
                group.sortedQuotes = sortQuotes(group.quotes || [], $scope.quotes.themeQuoteOrder,
                    false);
            });
            $scope.codeGroups = groups;
        });

        function bySourceKey(groups) {
            var keyId = $scope.quotes.sourceKey;
            var result = keyId ? sortedBy(groups, function (group) {
                return group.source ? group.source.lastValue[keyId] : null;
            }, false) : groups.slice();
            return $scope.quotes.sourceReverse ? result.reverse() : result;
        }
        $scope.$watchGroup(['quotes.sourceKey', 'quotes.sourceReverse'], function () {
            $scope.sourceGroups = bySourceKey(data.textSortedBySource);
            $scope.memoGroups = bySourceKey(data.memosSortedBySource);
        });

        $scope.$watchGroup(['quotes.questionQuoteOrder', 'quotes.questionReverse'], function () {
            data.textSortedByQuestion.forEach(function (group) {
                group.sortedQuotes = sortQuotes(group.quotes || [], $scope.quotes.questionQuoteOrder,
                    $scope.quotes.questionReverse);
            });
            $scope.questionGroups = data.textSortedByQuestion;
        });

        $scope.anyTextSection = function () {
            return $scope.quotes.byTheme || $scope.quotes.bySource
                || ($scope.quotes.byQuestion && data.questions.length > 1);
        };

        $scope.quoteStyle = function (motif) {
            var colour = motif ? motif.color : '';
            switch ($scope.style.highlight) {
            case 2:
                return { color: motif ? motif.textColor : '', 'background-color': colour };
            case 3:
                return { color: colour };
            default:
                return { 'border-left-color': colour, color: '#2c3e50' };
            }
        };

        // A style attribute's text whose declarations hold also where the print rules of the
        // style sheet override colours.
        $scope.css = function (style) {
            return Object.keys(style).filter(function (name) {
                return !isMissing(style[name]);
            }).map(function (name) {
                return name + ': ' + style[name] + ' !important';
            }).join('; ');
        };

        $scope.showProperties = function () {
            return $scope.style.properties && data.metadataKeys.some(function (key) {
                return key.includeInQuotes;
            });
        };
        $scope.propertiesLine = function (source) {
            return data.metadataKeys.filter(function (key) { return key.includeInQuotes; })
                .map(function (key) {
                    var value = source ? source.joinedValues[String(key.keyId)] : undefined;
                    return key.key + ': ' + (isMissing(value) ? '-- No Value --' : value);
                }).join('; ');
        };
        $scope.allKeysSelected = function () {
            return data.metadataKeys.every(function (key) { return key.includeInQuotes; });
        };
        $scope.selectAllKeys = function (on) {
            data.metadataKeys.forEach(function (key) { key.includeInQuotes = on; });
        };

        $scope.levelMark = function (motif) {
            return motif.level === 0 ? '[P]' : (motif.level === 1 ? '[C]' : '[GC]');
        };
        $scope.allHierarchySelected = function () {
            return motifList.every(function (motif) {
                return motif.level !== 0 || motif.hierarchySelected;
            });
        };
        $scope.selectAllHierarchy = function (on) {
            motifList.forEach(function (motif) { motif.hierarchySelected = on; });
        };
        $scope.noHierarchySelected = function () {
            return !motifList.some(function (motif) {
                return motif.level === 0 && motif.hierarchySelected;
            });
        };
        $scope.allOverlapSelected = function () {
            return motifList.every(function (motif) {
                return !motif.hasOverlaps || motif.overlapSelected;
            });
        };
        $scope.selectAllOverlap = function (on) {
            motifList.forEach(function (motif) { motif.overlapSelected = on; });
        };
        $scope.noOverlapSelected = function () {
            return !motifList.some(function (motif) {
                return motif.hasOverlaps && motif.overlapSelected;
            });
        };

        window.generateDocx = function () {
            buildDocx(data, $scope, motifById);
        };
    }]);

    // The Word document of the report, offered as the download "tessaro_report.docx".
    function buildDocx(data, scope, motifById) {
        var d = window.DocxBundle.docx;
        var font = 'Lato';
        var styles = {
            paragraphStyles: [
                { id: 'normal', name: 'Normal', basedOn: 'Normal', next: 'Normal', quickFormat: true,
                    run: { font: font, size: 24, color: '000000' } },
                { id: 'heading1', name: 'Heading 1', basedOn: 'Heading 1', next: 'Heading 1',
                    quickFormat: true, run: { font: font, size: 40, color: '446280' },
                    paragraph: { spacing: { before: 100, after: 200 } } },
                { id: 'heading2', name: 'Heading 2', basedOn: 'Heading 2', next: 'Heading 2',
                    quickFormat: true, run: { font: font, size: 32, color: '446280' },
                    paragraph: { spacing: { before: 100, after: 100 } } },
                { id: 'tableHeading', name: 'Table Heading', basedOn: 'Normal', next: 'Normal',
                    quickFormat: true, run: { font: font, size: 26, bold: true, color: '000000' } },
                { id: 'quote', name: 'Quote', basedOn: 'Normal', next: 'Normal', quickFormat: true,
                    run: { font: font, size: 24, color: '000000' },
                    paragraph: { indent: { left: 100 } } }
            ]
        };
        var noBorder = { style: d.BorderStyle.NONE, size: 0, color: 'FFFFFF' };
        var noBorders = { top: noBorder, bottom: noBorder, left: noBorder, right: noBorder };
        var children = [];

        function empty() { children.push(new d.Paragraph({ text: '' })); }
        function heading(text, level) {
            children.push(new d.Paragraph({
                text: text === undefined || text === null ? '' : String(text),
                heading: level === 1 ? d.HeadingLevel.HEADING_1 : d.HeadingLevel.HEADING_2
            }));
        }
        function text(value) { return value === undefined || value === null ? '' : String(value); }
        function cell(value, header) {
            return new d.TableCell({ children: [new d.Paragraph({
                text: text(value), style: header ? 'tableHeading' : undefined,
                alignment: d.AlignmentType.CENTER })] });
        }
        function fullTable(header, rows) {
            return new d.Table({
                width: { size: 100, type: d.WidthType.PERCENTAGE },
                rows: [new d.TableRow({ children: header.map(function (h) { return cell(h, true); }) })]
                    .concat(rows.map(function (row) {
                        return new d.TableRow({ children: row.map(function (v) { return cell(v, false); }) });
                    }))
            });
        }
        function shade(colour) {
            return { fill: String(colour || '#ffffff').replace('#', ''), type: d.ShadingType.CLEAR,
                color: 'auto' };
        }
        function image(id) {
            var element = document.getElementById(id);
            if (!element || !element.complete || !element.naturalWidth)
                return;
            var width = element.width || element.naturalWidth;
            var height = element.height || element.naturalHeight;
            try {
                var canvas = document.createElement('canvas');
                canvas.width = width;
                canvas.height = height;
                canvas.getContext('2d').drawImage(element, 0, 0, width, height);
                children.push(new d.Paragraph({ children: [new d.ImageRun({
                    type: 'png', data: canvas.toDataURL('image/png'),
                    transformation: { width: width, height: height } })] }));
                empty();
            } catch (error) {
                console.warn('The image ' + id + ' could not be copied: ' + error);
            }
        }
        function quoteTable(quote, colour, label, title) {
            return new d.Table({
                width: { size: 100, type: d.WidthType.PERCENTAGE },
                borders: d.TableBorders.NONE,
                rows: [
                    new d.TableRow({ children: [
                        new d.TableCell({ children: [new d.Paragraph('')], rowSpan: 2,
                            width: { size: 5, type: d.WidthType.PERCENTAGE },
                            shading: shade(colour), borders: noBorders }),
                        new d.TableCell({ borders: noBorders, children: [new d.Paragraph({
                            text: plainText(quote.answer), style: 'quote',
                            alignment: d.AlignmentType.LEFT })] })
                    ] }),
                    new d.TableRow({ children: [
                        new d.TableCell({ borders: noBorders, children: [new d.Paragraph({
                            style: 'quote', alignment: d.AlignmentType.RIGHT,
                            children: [new d.TextRun(label),
                                new d.TextRun({ text: text(title), italics: true })] })] })
                    ] })
                ]
            });
        }

        image('tessaro_logo');
        heading('Tessaro Report', 1);

        if (scope.options.reportInfo) {
            children.push(new d.Paragraph({ text: 'This report was generated by '
                + text(window.reportAuthor) + ' on ' + fullDate(window.reportTimestamp)
                + ' for the following file: ' + text(window.reportFile) + '.' }));
            empty();
        }

        if (scope.options.sourcesSummary) {
            heading('Source Summary', 1);
            children.push(fullTable(['Title', 'Author', 'Date and Time', 'Length', 'Quotes #'],
                data.sources.map(function (source) {
                    return [source.title, source.author, fullDate(source.timestamp), source.length,
                        source.highlightsCount];
                })));
            empty();
        }

        if (scope.options.motifsSummary) {
            heading('Motifs Summary', 1);
            children.push(fullTable(['Motif Title', 'Parent', 'Grandparent', 'Description',
                'Author', 'Date', 'Total Codes'], data.motifs.map(function (motif) {
                var listed = motifById[motif.motifId] === motif;
                return [motif.title, listed ? motif.parentTitle : '',
                    listed ? motif.grandparentTitle : '', motif.description, motif.author,
                    fullDate(motif.timestamp), listed ? motif.quoteCount : ''];
            })));
            var totalRow = function (label, value) {
                return new d.TableRow({ children: [
                    new d.TableCell({ children: [new d.Paragraph({ text: label,
                        style: 'tableHeading' })] }),
                    cell(value, false)] });
            };
            children.push(new d.Table({ width: { size: 100, type: d.WidthType.PERCENTAGE },
                rows: [totalRow('TOTAL NUMBER OF CODES', scope.totalCodes),
                    totalRow('TOTAL NUMBER OF MOTIFS', scope.motifList.length)] }));
            empty();
        }

        if (scope.options.propertiesSummary) {
            heading('Properties Summary', 1);
            data.metadataKeys.forEach(function (key) {
                heading(key.key, 2);
                var values = key.metadataOverview || [];
                if (values.length > 0) {
                    children.push(new d.Table({ width: { size: 100, type: d.WidthType.PERCENTAGE },
                        rows: [new d.TableRow({ children: values.map(function (value, i) {
                            return new d.TableCell({ children: [new d.Paragraph('')],
                                shading: shade(colourAt(i)), width: {
                                    size: (Number(value.keyFactor) * 100).toFixed(2) + '%',
                                    type: d.WidthType.PERCENTAGE } });
                        }) })] }));
                }
                empty();
                values.forEach(function (value, i) {
                    var factor = Number(value.valueFactor) || 0;
                    children.push(new d.Table({ rows: [new d.TableRow({ children: [
                        new d.TableCell({ children: [new d.Paragraph('')], shading: shade(colourAt(i)),
                            width: { size: Math.round(factor * 4000), type: d.WidthType.DXA } }),
                        new d.TableCell({ children: [new d.Paragraph('')],
                            width: { size: Math.round((1 - factor) * 4000), type: d.WidthType.DXA } }),
                        new d.TableCell({ borders: noBorders, children: [new d.Paragraph({
                            style: 'quote', text: (factor * 100).toFixed(2) + '% ' + text(value.value) })] })
                    ] })] }));
                    empty();
                });
            });
        }

        if (scope.options.canvasViews) {
            scope.canvasViewList.forEach(function (view) {
                if (!scope.canvas[view.option])
                    return;
                heading(view.heading, 1);
                image(view.image + (scope.canvas.codingNumbers ? '_num' : ''));
            });
        }

        if (scope.quotes.byTheme) {
            heading('Text Sorted by Theme', 1);
            data.textSortedByCode.forEach(function (group) {
                if (!group.motif)
                    return;
                heading(group.motif.title, 2);
                (group.quotes || []).forEach(function (quote) {
                    children.push(quoteTable(quote, group.motif.color, 'Source: ',
                        quote.source ? quote.source.title : ''));
                    empty();
                });
                empty();
            });
            empty();
        }

        if (scope.quotes.bySource) {
            heading('Text Sorted by Source', 1);
            data.textSortedBySource.forEach(function (group) {
                heading(group.source ? group.source.title : '', 2);
                (group.quotes || []).forEach(function (quote) {
                    children.push(quoteTable(quote, quote.motif ? quote.motif.color : '', 'Motif: ',
                        quote.motif ? quote.motif.title : ''));
                    empty();
                });
                empty();
            });
            empty();
        }

        if (scope.options.memos) {
            heading('Memos Sorted by Source', 1);
            data.memosSortedBySource.forEach(function (group) {
                heading(group.source ? group.source.title : '', 2);
                var memos = group.memos || [];
                children.push(fullTable(['Memo ID', 'Memo', 'Quote', 'Author', 'Date'],
                    memos.map(function (memo) {
                        return [memo.memoId, memo.memo, plainText(memo.answer), memo.author,
                            fullDate(memo.timestamp)];
                    })));
                memos.forEach(empty);
                empty();
            });
            empty();
        }

        var document_ = new d.Document({ styles: styles, sections: [{ children: children }] });
        d.Packer.toBlob(document_).then(function (blob) {
            window.DocxBundle.filesaver.saveAs(blob, 'tessaro_report.docx');
        });
    }
}());
