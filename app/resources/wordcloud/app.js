/* The word-cloud page: reads the word counts of data.js, lets the reader choose the sources, the
 * stop words and the drawing settings, and draws the cloud with wordcloud2.js on "canvas". */
(function () {
    'use strict';

    var SHAPES = [
        {label: 'Circle', value: 'circle'},
        {label: 'Diamond', value: 'diamond'},
        {label: 'Star', value: 'star'},
        {label: 'Triangle forward', value: 'triangle-forward'},
        {label: 'Triangle up-right', value: 'triangle'}
    ];

    function byWord(a, b) {
        return a.word < b.word ? -1 : (a.word > b.word ? 1 : 0);
    }

    // Descending count; equal counts in code-unit order of the word.
    function byCount(a, b) {
        if (a[1] !== b[1])
            return b[1] - a[1];
        return a[0] < b[0] ? -1 : (a[0] > b[0] ? 1 : 0);
    }

    // The factor of a word's font size over its count.
    function weightFactor(wordSize) {
        var size = Number(wordSize);
        return size <= 50 ? size / 50 : size - 50;
    }

    // The initial word size for the highest count of the list.
    function initialWordSize(topCount) {
        if (topCount < 50)
            return 60;
        if (topCount < 100)
            return 40;
        if (topCount < 200)
            return 20;
        return 10;
    }

    angular.module('wordCloudApp', []).controller('WordCloudController', [
        '$scope', '$timeout', function ($scope, $timeout) {
            var countsBySource = {};
            (typeof wordCountBySource !== 'undefined' ? wordCountBySource : []).forEach(
                function (entry) { countsBySource[entry.sourceId] = entry.wordCount || []; });

            var state = {
                sources: (typeof sources !== 'undefined' ? sources : []).map(function (source) {
                    return {sourceId: source.sourceId, title: source.title, included: true};
                }),
                timestamp: typeof wordCloudTimestamp !== 'undefined' ? wordCloudTimestamp : 0,
                author: typeof wordCloudAuthor !== 'undefined' ? wordCloudAuthor : '',
                file: typeof wordCloudFile !== 'undefined' ? wordCloudFile : '',
                stopWords: (typeof stopWords !== 'undefined' ? stopWords : []).map(function (word) {
                    return {word: String(word).toLowerCase(), stop: true};
                }),
                selectAll: true,
                newStopWord: '',
                includeStopped: true,
                wordTable: [],
                wordList: []
            };
            $scope.state = state;
            $scope.shapes = SHAPES;
            $scope.panels = {sources: true, settings: true, stopWords: true, words: false};

            // A word is stopped when the first stop-word entry equal to it in lower case is on.
            function isStopped(word) {
                var lower = word.toLowerCase();
                for (var i = 0; i < state.stopWords.length; ++i) {
                    if (state.stopWords[i].word === lower)
                        return state.stopWords[i].stop;
                }
                return false;
            }

            // Word and count pairs, keyed by the word in lower case, sorted by descending count.
            function collect(sourceList, keepStopped) {
                var totals = Object.create(null);
                var keys = [];
                sourceList.forEach(function (source) {
                    (countsBySource[source.sourceId] || []).forEach(function (entry) {
                        var key = String(entry.word).toLowerCase();
                        if (key in totals) {
                            totals[key] += entry.count;
                        } else if (keepStopped || !isStopped(entry.word)) {
                            totals[key] = entry.count;
                            keys.push(key);
                        }
                    });
                });
                return keys.map(function (key) { return [key, totals[key]]; }).sort(byCount);
            }

            function computeWordList() {
                state.wordList = collect(state.sources.filter(function (source) {
                    return source.included;
                }), false);
            }

            function computeWordTable() {
                state.wordTable = collect(state.sources, state.includeStopped);
            }

            // The options handed to wordcloud2.js for the current list and settings.
            function drawOptions() {
                var list = state.wordList;
                var factor = weightFactor($scope.settings.wordSize);
                var top = list.length ? list[0][1] : 0;
                return {
                    list: list.map(function (pair) { return [pair[0], pair[1]]; }),
                    gridSize: 16,
                    weightFactor: factor,
                    fontFamily: 'Lato, serif',
                    rotateRatio: 0.5,
                    rotationSteps: $scope.settings.rotate ? 8 : 2,
                    backgroundColor: 'white',
                    color: 'random-dark',
                    minSize: factor * Number($scope.settings.threshold) / 100 * top,
                    shape: $scope.settings.shape
                };
            }

            function draw() {
                var canvas = document.getElementById('canvas');
                if (!canvas)
                    return;
                var options = drawOptions();
                if (typeof WordCloud === 'function' && WordCloud.isSupported !== false) {
                    // An empty list leaves a white canvas: the run clears it and stops at once.
                    WordCloud(canvas, options);
                }
            }

            var pending = null;
            function redraw() {
                computeWordList();
                if (pending)
                    $timeout.cancel(pending);
                // Drawn once the page has been rendered.
                pending = $timeout(function () {
                    pending = null;
                    draw();
                }, 0, false);
            }

            computeWordTable();
            computeWordList();
            $scope.settings = {
                shape: 'circle',
                rotate: false,
                wordSize: initialWordSize(state.wordList.length ? state.wordList[0][1] : 0),
                threshold: 1
            };

            $scope.selectAllStopWords = function () {
                state.stopWords.forEach(function (entry) { entry.stop = state.selectAll; });
                redraw();
            };

            $scope.addStopWord = function () {
                if (!state.newStopWord)
                    return;
                var word = String(state.newStopWord).toLowerCase();
                var present = false;
                for (var i = 0; i < state.stopWords.length; ++i) {
                    if (state.stopWords[i].word === word) {
                        state.stopWords[i].stop = true;
                        present = true;
                        break;
                    }
                }
                if (!present) {
                    state.stopWords.push({word: word, stop: true});
                    state.stopWords.sort(byWord);
                }
                redraw();
            };

            // Every change of what the cloud shows draws it anew.
            $scope.$watch(function () {
                return JSON.stringify([$scope.settings,
                    state.sources.map(function (source) { return source.included; }),
                    state.stopWords.map(function (entry) { return entry.word + '=' + entry.stop; })]);
            }, redraw);
            $scope.$watch('state.includeStopped', function (value, old) {
                if (value !== old)
                    computeWordTable();
            });
            // For the viewer and tests: the options of the next drawing.
            window.wordCloudDrawOptions = drawOptions;
        }]);
}());
