# The bundles "report" and "wordcloud": the pages' own files and the libraries that
# web/package.json pins (installed by scripts/install-deps.sh with npm ci; nothing is fetched at
# build or run time). esbuild packs the Word document library with FileSaver.js into
# docx-bundle.js. Without the installed libraries the two bundles are left out.

set(web_dir ${CMAKE_CURRENT_SOURCE_DIR}/web)
set(web_modules ${web_dir}/node_modules)
set(TESSARO_WEB_BUNDLES)
if(NOT EXISTS ${web_modules}/.bin/esbuild OR NOT EXISTS ${web_modules}/docx/package.json)
    message(WARNING "The report page's libraries are not installed (run scripts/install-deps.sh): "
                    "the report and word-cloud bundles are left out")
    return()
endif()
list(APPEND TESSARO_WEB_BUNDLES report wordcloud)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${web_dir}/package-lock.json ${web_modules}/bootswatch/flatly/bootstrap.min.css)

set(web_build ${CMAKE_CURRENT_BINARY_DIR}/web)
file(MAKE_DIRECTORY ${web_build})

# The Bootswatch sheet without its remote font import: Lato comes from the installed fonts.
file(READ ${web_modules}/bootswatch/flatly/bootstrap.min.css bootswatch_css)
string(REGEX REPLACE "@import url\\([^)]*\\);" "" bootswatch_css "${bootswatch_css}")
file(WRITE ${web_build}/bootstrap.min.css.new "${bootswatch_css}")
file(COPY_FILE ${web_build}/bootstrap.min.css.new ${web_build}/bootstrap.min.css ONLY_IF_DIFFERENT)

add_custom_command(OUTPUT ${web_build}/docx-bundle.js
    COMMAND ${web_modules}/.bin/esbuild ${web_dir}/docx-entry.js --bundle --minify
            --format=iife --target=chrome87 --log-level=warning
            --outfile=${web_build}/docx-bundle.js
    WORKING_DIRECTORY ${web_dir}
    DEPENDS ${web_dir}/docx-entry.js ${web_dir}/package-lock.json
    COMMENT "Packing docx-bundle.js")

set(report_files
    ${CMAKE_CURRENT_SOURCE_DIR}/report/report.html
    ${CMAKE_CURRENT_SOURCE_DIR}/report/app.js
    ${CMAKE_CURRENT_SOURCE_DIR}/report/report.css
    ${images_dir}/tessaro_logo.png
    ${web_build}/docx-bundle.js
    ${web_build}/bootstrap.min.css
    ${web_modules}/angular/angular.min.js
    ${web_modules}/angular-sanitize/angular-sanitize.min.js
    ${web_modules}/jquery/dist/jquery.min.js
    ${web_modules}/bootstrap/dist/js/bootstrap.min.js)
set(report_aliases report.html app.js report.css tessaro_logo.png docx-bundle.js bootstrap.min.css
    angular.min.js angular-sanitize.min.js jquery.js bootstrap.min.js)

set(wordcloud_files
    ${CMAKE_CURRENT_SOURCE_DIR}/wordcloud/wordcloud.html
    ${CMAKE_CURRENT_SOURCE_DIR}/wordcloud/app.js
    ${CMAKE_CURRENT_SOURCE_DIR}/wordcloud/stopwords.js
    ${CMAKE_CURRENT_SOURCE_DIR}/wordcloud/wordcloud.css
    ${images_dir}/tessaro_logo.png
    ${web_build}/bootstrap.min.css
    ${web_modules}/angular/angular.min.js
    ${web_modules}/jquery/dist/jquery.min.js
    ${web_modules}/bootstrap/dist/js/bootstrap.min.js
    ${web_modules}/wordcloud/src/wordcloud2.js)
set(wordcloud_aliases wordcloud.html app.js stopwords.js wordcloud.css tessaro_logo.png
    bootstrap.min.css angular.min.js jquery.js bootstrap.min.js wordcloud2.js)

foreach(bundle IN ITEMS report wordcloud)
    set(${bundle}_qrc ${web_build}/${bundle}.qrc)
    set(text "<RCC>\n    <qresource prefix=\"/${bundle}\">\n")
    foreach(file alias IN ZIP_LISTS ${bundle}_files ${bundle}_aliases)
        string(APPEND text "        <file alias=\"${alias}\">${file}</file>\n")
    endforeach()
    string(APPEND text "    </qresource>\n</RCC>\n")
    file(GENERATE OUTPUT ${${bundle}_qrc} CONTENT "${text}")
endforeach()

# The report's logo, drawn by the image tool like the application's images.
add_custom_command(OUTPUT ${images_dir}/tessaro_logo.png
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:tessaro_imagetool> ${images_dir} tessaro_logo.png
    DEPENDS tessaro_imagetool
    COMMENT "Drawing the report's logo")
