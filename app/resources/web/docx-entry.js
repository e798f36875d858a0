// The report page's Word document library and download helper, published as one global object.
import * as docx from 'docx';
import filesaver from 'file-saver';

window.DocxBundle = { docx, filesaver };
