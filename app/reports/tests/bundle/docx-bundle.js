/* docx-bundle.js */
